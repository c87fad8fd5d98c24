// World poses through a hierarchy, read after every kind of change above them: a kept world pose must
// never outlive a change of its own local pose, its parent or any ancestor.
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace platform;

namespace {

// The world matrix worked out afresh from the local poses up the chain.
glm::mat4 Fresh(const Transform& t) {
  const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
                          glm::scale(glm::mat4(1.0f), t.LocalScale());
  return t.Parent() ? Fresh(*t.Parent()) * local : local;
}

void ExpectNear(glm::vec3 a, glm::vec3 b, const std::string& what) {
  EXPECT_LT(glm::distance(a, b), 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                        << b.y << ", " << b.z << ")";
}

}  // namespace

TEST(Transform, WorldPosesFollowEveryChangeAboveThemAfterBeingRead) {
  Engine engine;
  Transform& root = engine.CreateObject("root").GetTransform();
  Transform& mid = engine.CreateObject("mid", &root).GetTransform();
  Transform& leaf = engine.CreateObject("leaf", &mid).GetTransform();
  Transform& other = engine.CreateObject("other").GetTransform();
  mid.SetLocalPosition({1, 0, 0});
  leaf.SetLocalPosition({0, 0, 2});
  other.SetPosition({-5, 1, 3});
  other.SetEulerAngles({0, 45, 0});

  const std::pair<const char*, std::function<void()>> changes[] = {
      {"root moved",
       [&] {
         root.SetPosition({3, 0, -1});
       }},
      {"root turned",
       [&] {
         root.SetEulerAngles({0, 90, 0});
       }},
      {"root scaled",
       [&] {
         root.SetLocalScale({2, 2, 2});
       }},
      {"mid moved locally",
       [&] {
         mid.SetLocalPosition({0, 1, 1});
       }},
      {"mid turned locally",
       [&] {
         mid.SetLocalEulerAngles({0, -30, 10});
       }},
      {"mid put under other, keeping its world pose", [&] { mid.SetParent(&other, true); }},
      {"other moved",
       [&] {
         other.Translate({1, 0, 1});
       }},
      {"mid put back under root, keeping its local pose", [&] { mid.SetParent(&root, false); }},
      {"leaf turned by its world rotation", [&] { leaf.SetRotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0))); }},
      {"mid taken out of the hierarchy", [&] { mid.SetParent(nullptr, true); }},
      {"root moved again (no longer above)",
       [&] {
         root.SetPosition({9, 9, 9});
       }},
  };
  for (const auto& [what, change] : changes) {
    // Read everything first, so that every world pose is kept...
    (void)leaf.Position();
    (void)leaf.Rotation();
    (void)mid.LocalToWorld();
    change();
    // ... then it must be what the chain gives now.
    ExpectNear(leaf.Position(), glm::vec3(Fresh(leaf) * glm::vec4(0, 0, 0, 1)), what);
    ExpectNear(leaf.Forward(), glm::normalize(glm::vec3(Fresh(leaf) * glm::vec4(0, 0, 1, 0))), what);
    ExpectNear(mid.TransformPoint({1, 2, 3}), glm::vec3(Fresh(mid) * glm::vec4(1, 2, 3, 1)), what);
  }
  // A world position set under a turned, scaled parent is where it was put.
  leaf.SetPosition({4, 5, 6});
  ExpectNear(leaf.Position(), {4, 5, 6}, "set under a turned and scaled parent");
}
