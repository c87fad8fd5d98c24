// Ray casts, overlap queries and layer masks.
#include "PhysicsTestSupport.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>
#include <stdexcept>

using namespace physics_test;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kTol = 1e-4f;

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTol);
  EXPECT_NEAR(actual.y, expected.y, kTol);
  EXPECT_NEAR(actual.z, expected.z, kTol);
}

// Far is registered first, so the hit has to be chosen by distance, not by order. Near's face is
// at 5 - 1 = 4; the direction has length 2, and a distance of 4 rather than 2 shows that it is
// normalized first.
TEST_F(PhysicsScene, RaycastReportsTheFirstHitWithObjectPointNormalAndDistance) {
  Place("Far", {0, 0, 10}).AddComponent<BoxCollider>(glm::vec3(2.0f));
  GameObject& near = Place("Near", {0, 0, 5});
  near.AddComponent<BoxCollider>(glm::vec3(2.0f));
  Step();
  const auto hit = world.Raycast({0, 0, 0}, {0, 0, 2}, kInf, LayerMask::Everything());
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &near);
  EXPECT_EQ(hit->collider, near.GetComponent<Collider>());
  EXPECT_NEAR(hit->distance, 4.0f, kTol);
  ExpectNear(hit->point, {0, 0, 4});
  ExpectNear(hit->normal, {0, 0, -1});
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 3.9f, LayerMask::Everything()));
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, -1}, kInf, LayerMask::Everything()));
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, kInf, LayerMask::Everything()));
}

TEST_F(PhysicsScene, LayerMaskChoosesWhatTheRaySees) {
  const int obstacle = *LayerMask::NameToLayer("Obstacle");
  GameObject& wall = Place("Wall", {0, 0, 5});
  wall.SetLayer(obstacle);
  wall.AddComponent<BoxCollider>(glm::vec3(2.0f));
  GameObject& crate = Place("Crate", {0, 0, 3});  // nearer, on Default
  crate.AddComponent<BoxCollider>(glm::vec3(1.0f));
  GameObject& hidden = Place("Hidden", {0, 0, 2});
  hidden.SetLayer(2);  // "Ignore Raycast"
  hidden.AddComponent<SphereCollider>(0.2f);
  Step();

  EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1})->object, &crate);  // default layers skip "Ignore Raycast"
  EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1}, kInf, LayerMask::Everything())->object, &hidden);
  EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1}, kInf, LayerMask::OfLayer(obstacle))->object, &wall);
  EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1}, kInf, LayerMask::GetMask({"Ground", "Obstacle"}))->object, &wall);
  EXPECT_FALSE(
      world.Raycast({0, 0, 0}, {0, 0, 1}, kInf, LayerMask::Everything().Without(0).Without(2).Without(obstacle)));
}

TEST_F(PhysicsScene, TriggersAreSkippedUnlessAskedFor) {
  GameObject& zone = Place("Zone", {0, 0, 3});
  zone.AddComponent<SphereCollider>(1.0f, true);
  GameObject& wall = Place("Wall", {0, 0, 8});
  wall.AddComponent<BoxCollider>(glm::vec3(2.0f));
  Step();
  // The same ray passes through the zone to the wall by default; with the last argument true it
  // stops at the zone's surface, 3 - 1 = 2.
  EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1})->object, &wall);
  const auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, kInf, LayerMask::Everything(), true);
  EXPECT_EQ(hit->object, &zone);
  EXPECT_NEAR(hit->distance, 2.0f, kTol);
}

// The box reaches from -2 to 2 around the origin. Neither the start inside it nor the way out at z
// = 2 counts, so the hit is the sphere at 6 - 1 = 5.
TEST_F(PhysicsScene, RayStartingInsideAShapeDoesNotHitIt) {
  Place("Around", {0, 0, 0}).AddComponent<BoxCollider>(glm::vec3(4.0f));
  GameObject& ahead = Place("Ahead", {0, 0, 6});
  ahead.AddComponent<SphereCollider>(1.0f);
  Step();
  const auto hit = world.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &ahead);
  EXPECT_NEAR(hit->distance, 5.0f, kTol);
}

TEST_F(PhysicsScene, HitsOnChildrenNameTheChildSoCallersCanTestTheTargetOrItsChildren) {
  GameObject& target = Place("FireChar", {0, 0, 5});
  target.AddComponent<Rigidbody>(true);
  // Place sets a world position even under a parent, so the body stands at (0, 1, 5), not at (0,
  // 1, 10), and the capsule's side is met at 5 - 0.5 = 4.5.
  GameObject& body = Place("Body", {0, 1, 5}, &target.GetTransform());
  body.AddComponent<CapsuleCollider>(0.5f, 2.0f);
  Step();
  const auto hit = world.Raycast({0, 1, 0}, {0, 0, 1}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &body);
  EXPECT_EQ(hit->rigidbody, target.GetComponent<Rigidbody>());
  EXPECT_TRUE(hit->object->GetTransform().IsChildOf(target.GetTransform()));
  EXPECT_NEAR(hit->distance, 4.5f, kTol);
}

struct ShapeRay {
  const char* name;
  ColliderShape shape;
  glm::vec3 origin;
  glm::vec3 direction;
  float distance;  // < 0: no hit
  glm::vec3 normal;
};

class RayAgainstShape : public PhysicsScene, public ::testing::WithParamInterface<ShapeRay> {};

TEST_P(RayAgainstShape, HitsAtTheExactSurface) {
  const ShapeRay& c = GetParam();
  GameObject& o = Place("Shape", {0, 0, 0});
  switch (c.shape) {
    case ColliderShape::Box:
      o.GetTransform().SetEulerAngles({0, 90, 0});  // a 2 x 1 x 4 box turned: 4 along X, 2 along Z
      o.AddComponent<BoxCollider>(glm::vec3(2, 1, 4));
      break;
    case ColliderShape::Sphere: o.AddComponent<SphereCollider>(1.5f); break;
    case ColliderShape::Capsule:
      o.AddComponent<CapsuleCollider>(0.5f, 3.0f);  // segment y -1..1
      break;
  }
  const auto hit = world.Raycast(c.origin, c.direction);
  if (c.distance < 0.0f) {
    EXPECT_FALSE(hit);
    return;
  }
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, c.distance, kTol);
  ExpectNear(hit->normal, c.normal);
  ExpectNear(hit->point, c.origin + glm::normalize(c.direction) * c.distance);
}

// The turned box's face is at x = -2, so a ray from -10 meets it after 8, where an unturned one
// would give 9. PastTurnedBox at z = 1.1 clears the half width of 1. The capsule's top is at 1 +
// 0.5 = 1.5, so a ray from y = 6 travels 4.5 and one at y = 1.6 misses.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayAgainstShape,
    ::testing::Values(ShapeRay{"TurnedBoxLongSide", ColliderShape::Box, {-10, 0, 0}, {1, 0, 0}, 8.0f, {-1, 0, 0}},
                      ShapeRay{"TurnedBoxShortSide", ColliderShape::Box, {0, 0, 10}, {0, 0, -1}, 9.0f, {0, 0, 1}},
                      ShapeRay{"PastTurnedBox", ColliderShape::Box, {-10, 0, 1.1f}, {1, 0, 0}, -1.0f, {}},
                      ShapeRay{"SphereHead", ColliderShape::Sphere, {0, 0, -5}, {0, 0, 1}, 3.5f, {0, 0, -1}},
                      ShapeRay{"SphereMissed", ColliderShape::Sphere, {1.6f, 0, -5}, {0, 0, 1}, -1.0f, {}},
                      ShapeRay{"CapsuleSide", ColliderShape::Capsule, {-4, 0.9f, 0}, {1, 0, 0}, 3.5f, {-1, 0, 0}},
                      ShapeRay{"CapsuleTopCap", ColliderShape::Capsule, {0, 6, 0}, {0, -1, 0}, 4.5f, {0, 1, 0}},
                      ShapeRay{"CapsuleAboveCapMissed", ColliderShape::Capsule, {-4, 1.6f, 0}, {1, 0, 0}, -1.0f, {}}),
    [](const ::testing::TestParamInfo<ShapeRay>& info) { return std::string(info.param.name); });

struct ParentCase {
  const char* name;
  glm::vec3 parentEuler;  // degrees
  glm::vec3 parentScale;
  glm::vec3 childLocal;
  glm::vec3 childEuler;  // degrees
  glm::vec3 center;      // the collider's local centre
};

class ColliderPose : public PhysicsScene, public ::testing::WithParamInterface<ParentCase> {};

// The shape sits where the transform puts its centre, with the radius scaled by the largest
// axis of the object's world matrix.
TEST_P(ColliderPose, FollowsTheTransformUnderTurnedAndScaledParents) {
  const ParentCase& c = GetParam();
  GameObject& parent = Place("Parent", {1, 2, 3});
  parent.GetTransform().SetEulerAngles(c.parentEuler);
  parent.GetTransform().SetLocalScale(c.parentScale);
  // Place would set a world position, but the case gives the child's pose in its parent's space,
  // so the child is created directly.
  GameObject& child = engine.CreateObject("Child", &parent.GetTransform());
  child.GetTransform().SetLocalPosition(c.childLocal);
  child.GetTransform().SetLocalEulerAngles(c.childEuler);
  child.AddComponent<SphereCollider>(0.5f).SetCenter(c.center);
  Step();
  const glm::vec3 centre = child.GetTransform().TransformPoint(c.center);
  const glm::mat4 m = child.GetTransform().LocalToWorld();
  // The column lengths are the axis scales in the world. In StretchedParent the child is turned 90
  // degrees, so its X axis lies along the parent's Z and gets length 3: radius 0.5 * 3 = 1.5, hit
  // at 8.5.
  const float radius =
      0.5f * std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
  const auto hit = world.Raycast(centre - glm::vec3(10, 0, 0), {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 10.0f - radius, 1e-3f);
  EXPECT_EQ(hit->object, &child);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColliderPose,
    ::testing::Values(
        ParentCase{"TurnedParent", {0, 90, 0}, glm::vec3(1), {2, 0, 0}, {}, {0, 0, 1}},
        ParentCase{"ScaledTurnedParent", {30, 45, 0}, glm::vec3(2), {1, 0.5f, 0}, {0, 0, 30}, {0.5f, 0, 0}},
        ParentCase{"StretchedParent", {}, {1, 1, 3}, {0, 0, 1}, {0, 90, 0}, {0, 0, 0.5f}},
        ParentCase{"StretchedTurnedParent", {0, 45, 0}, {2, 1, 1}, {1, 0, 0}, {0, 30, 0}, {0, 0.5f, 0.5f}}),
    [](const ::testing::TestParamInfo<ParentCase>& info) { return std::string(info.param.name); });

// No step lies between the changes and the casts: queries must drop a disabled or inactive
// collider at once. A hides B until it is disabled.
TEST_F(PhysicsScene, DisabledAndInactiveCollidersAreNotHit) {
  GameObject& a = Place("A", {0, 0, 2});
  auto& collider = a.AddComponent<SphereCollider>(0.5f);
  GameObject& b = Place("B", {0, 0, 4});
  b.AddComponent<SphereCollider>(0.5f);
  Step();
  collider.SetEnabled(false);
  EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1})->object, &b);
  b.SetActive(false);
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsScene, RaycastAllListsEveryHitNearestFirst) {
  for (int z : {9, 3, 6})
    Place("W" + std::to_string(z), {0, 0, static_cast<float>(z)}).AddComponent<BoxCollider>(glm::vec3(1.0f));
  Step();
  const auto hits = world.RaycastAll({0, 0, 0}, {0, 0, 1}, 8.0f);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object->Name(), "W3");
  EXPECT_NEAR(hits[0].distance, 2.5f, kTol);
  EXPECT_EQ(hits[1].object->Name(), "W6");
}

TEST_F(PhysicsScene, QueriesSeeMovesOfEarlierFramesAndOfTheSameFrameAfterASync) {
  GameObject& door = Place("Door", {0, 0, 5});
  door.AddComponent<BoxCollider>(glm::vec3(2.0f));
  Step();
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}));
  door.GetTransform().SetPosition({10, 0, 5});
  // A move is brought to the queries by this call or by the next frame, even one too short for a
  // physics step. Without it the cast could still meet the door at its old place.
  world.SyncTransforms();
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}));
  door.GetTransform().SetPosition({0, 0, 5});
  engine.Frame(0.001);  // a frame without a physics step
  EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsScene, OverlapSphereFindsTouchingShapesInRegistrationOrder) {
  GameObject& wall = Place("Wall", {2, 0, 0});
  wall.AddComponent<BoxCollider>(glm::vec3(1.0f));  // face at x = 1.5
  GameObject& pillar = Place("Pillar", {0, 0, -1.9f});
  pillar.AddComponent<CapsuleCollider>(0.5f, 4.0f);
  GameObject& zone = Place("Zone", {0, 0, 1.2f});
  zone.AddComponent<SphereCollider>(0.5f, true);
  Place("Far", {0, 0, 6}).AddComponent<SphereCollider>(1.0f);
  Step();
  // Gaps from the origin are 1.5 to the wall, 1.9 - 0.5 = 1.4 to the pillar and 0.7 to the zone.
  // Exact touching counts as overlap, and the wall comes first although the pillar is nearer. The
  // zone is a trigger and needs the fourth argument.
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 1.5f),
            (std::vector<Collider*>{wall.GetComponent<Collider>(), pillar.GetComponent<Collider>()}));
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 1.5f, LayerMask::Everything(), true).size(), 3u);
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 1.45f).size(), 1u);  // the pillar only
  EXPECT_TRUE(world.OverlapSphere({0, 0, 0}, 1.5f, LayerMask::OfLayer(9)).empty());
}

TEST(LayerMaskNames, NamesMapToLayersAndUnknownNamesAreReported) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Obstacle"), 9);
  EXPECT_EQ(LayerMask::NameToLayer("obstacle"), std::nullopt);
  EXPECT_EQ(LayerMask::LayerToName(10), "Character");
  EXPECT_EQ(LayerMask::LayerToName(31), "");
  EXPECT_EQ(LayerMask::GetMask({"Default", "Ground"}).value, (1u << 0) | (1u << 8));
  EXPECT_FALSE(LayerMask::DefaultRaycastLayers().Contains(2));
  EXPECT_TRUE(LayerMask::DefaultRaycastLayers().Contains(31));
  // Layers run from 0 to 31, so 32 is out of range. It must give a mask without layer 0, where a
  // shift count that wraps around would give layer 0.
  EXPECT_FALSE(LayerMask::OfLayer(32).Contains(0));
  // Caught by hand so that the message can be checked as well as the type; it names the entry that
  // is unknown, not the valid one before it. FAIL is reached only if nothing was thrown.
  try {
    LayerMask::GetMask({"Ground", "Lava"});
    FAIL() << "no error for an unknown layer";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "unknown physics layer 'Lava'");
  }
}

}  // namespace
