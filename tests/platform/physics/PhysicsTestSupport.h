#pragma once
// A small scene kit for the physics tests: an engine with a physics world, objects placed in one
// call, and a component that writes every trigger call it gets into a shared log.
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace physics_test {

using namespace platform;

// Lines look like "3 Box enter Ball/Player": step, receiver, call, other object/other tag.
class ContactRecorder : public Component {
 public:
  explicit ContactRecorder(std::vector<std::string>& log) : log_(log) {}

 protected:
  void OnTriggerEnter(Collider& other) override { Note("enter", other); }
  void OnTriggerStay(Collider& other) override { Note("stay", other); }
  void OnTriggerExit(Collider& other) override { Note("exit", other); }

 private:
  void Note(const char* what, Collider& other) {
    log_.push_back(std::to_string(GetEngine().GetTime().physicsStepCount) + " " + Object().Name() + " " + what + " " +
                   other.Object().Name() + "/" + other.Object().Tag());
  }
  std::vector<std::string>& log_;
};

// Moves its object by a fixed offset every physics step, before the contacts are found.
class StepMover : public Component {
 public:
  explicit StepMover(glm::vec3 perStep) : perStep_(perStep) {}

 protected:
  void FixedUpdate() override { GetTransform().Translate(perStep_); }

 private:
  glm::vec3 perStep_;
};

class PhysicsScene : public ::testing::Test {
 protected:
  GameObject& Place(const std::string& name, glm::vec3 position, Transform* parent = nullptr) {
    GameObject& o = engine.CreateObject(name, parent);
    o.GetTransform().SetPosition(position);
    return o;
  }
  GameObject& Recorded(const std::string& name, glm::vec3 position, Transform* parent = nullptr) {
    GameObject& o = Place(name, position, parent);
    o.AddComponent<ContactRecorder>(log);
    return o;
  }
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) engine.Frame(Time::kFixedDeltaTime);
  }
  // Log lines containing every one of the given words.
  size_t Count(std::initializer_list<std::string> words) const {
    return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
      return std::all_of(words.begin(), words.end(),
                         [&](const std::string& w) { return line.find(w) != std::string::npos; });
    }));
  }
  std::vector<std::string> LinesOfStep(uint64_t step) const {
    std::vector<std::string> out;
    const std::string prefix = std::to_string(step) + " ";
    for (const auto& line : log)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  uint64_t StepNow() const { return engine.GetTime().physicsStepCount; }

  std::vector<std::string> log;  // before the engine: recorders write into it until the end
  Engine engine;
  PhysicsWorld& world = PhysicsWorld::Install(engine);
};

}  // namespace physics_test
