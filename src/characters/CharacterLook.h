#pragma once
// CharacterLook: shows a character's animation state on its procedural model, after every frame's
// updates. The ice block while "Frozen" (it grows in, and melts away on the thaw), the glow while
// "Boosted"; a run cycle tied to "Speed" (feet and hands swinging, a bounce with squash and stretch, a
// lean forward and into turns), idle breathing, hands raised to the wick while "CandleLighting", a
// lunge when "Attack" was triggered, and living flames (flicker and sway).
//
// The parts it moves are found by name among the model's children: "FootL", "FootR", "HandL", "HandR",
// "Cape" and every part whose name starts with "Flame". The pose and the parts are only worked out while
// the engine draws; the ice block and the glow are shown in every run.
#include "platform/anim/Animator.h"
#include "platform/runtime/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace platform {
class Renderable;
}

namespace emberfrost {

class CharacterLook : public platform::Component {
 public:
  platform::Animator* animator = nullptr;
  platform::GameObject* model = nullptr;
  platform::GameObject* iceBlock = nullptr;
  platform::GameObject* boostGlow = nullptr;

  static constexpr float kThawSeconds = 0.35f;    // [s] the ice block melts away this long after the thaw
  static constexpr float kFreezeSeconds = 0.15f;  // [s] the ice block grows in this long

 protected:
  void LateUpdate() override;

 private:
  enum class PartKind { FootLeft, FootRight, HandLeft, HandRight, Cape, Flame };
  struct MovingPart {
    platform::Renderable* renderable = nullptr;
    PartKind kind = PartKind::Flame;
    glm::vec3 offset{0.0f};
    glm::vec3 size{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float phase = 0.0f;  // [rad] of its own flicker
  };
  void FindParts();
  void MoveParts(float speed01, bool lighting, bool frozen);
  // The whole model's offset, squash and tilt: breathing, the run's bounce and lean, the lunge, the ice.
  void PoseBody(float run, bool lighting, bool frozen);
  void ShowIceBlock(bool frozen, float dt);

  float phase_ = 0.0f;  // [rad] of the run cycle
  float time_ = 0.0f;   // [s] since the first frame, for idle motion
  float attackTimer_ = 0.0f;
  float iceTimer_ = 0.0f;  // [s] > 0 while the ice block grows in or melts away
  bool iceShown_ = false;
  float lastYaw_ = 0.0f;     // [deg] of the character last frame
  float turnLean_ = 0.0f;    // [deg] eased lean into the current turn
  float speedEased_ = 0.0f;  // [0..1] eased share of the run pose
  bool partsFound_ = false;
  std::vector<MovingPart> parts_;
  // The parameters' slots in `slotsOf_` (looked up again when the animator is another).
  const platform::Animator* slotsOf_ = nullptr;
  platform::Animator::BoolParameter frozen_, boosted_, lighting_;
  platform::Animator::FloatParameter speed_;
};

}  // namespace emberfrost
