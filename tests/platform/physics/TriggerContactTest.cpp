// Trigger contacts: enter / stay / exit per physics step, exact shapes, pair rules, order.
#include "PhysicsTestSupport.h"

#include <glm/gtc/quaternion.hpp>

using namespace physics_test;

namespace {

using Lines = std::vector<std::string>;

TEST_F(PhysicsScene, SphereMovingThroughBoxTriggerEntersStaysEachStepInsideAndLeavesOnce) {
  GameObject& box = Recorded("Box", {0, 0, 0});
  box.SetTag("Candle");
  box.AddComponent<BoxCollider>(glm::vec3(2.0f), true);
  GameObject& ball = Recorded("Ball", {-5, 0, 0});
  ball.SetTag("FireChar");
  ball.AddComponent<SphereCollider>(0.5f);
  ball.AddComponent<StepMover>(glm::vec3(0.25f, 0, 0));

  // After step k the ball is at -5 + 0.25 k; it overlaps the box while |x| <= 1.5, i.e. for
  // steps 14..26 (13 steps), and is out again at step 27.
  Step(40);
  EXPECT_EQ(Count({"Box enter Ball/FireChar"}), 1u);
  EXPECT_EQ(Count({"Box stay Ball/FireChar"}), 13u);
  EXPECT_EQ(Count({"Box exit Ball/FireChar"}), 1u);
  EXPECT_EQ(Count({"Ball enter Box/Candle"}), 1u);
  EXPECT_EQ(Count({"Ball stay Box/Candle"}), 13u);
  EXPECT_EQ(Count({"Ball exit Box/Candle"}), 1u);
  // The box registered first, so it is told first; the entering step has its stay too.
  EXPECT_EQ(LinesOfStep(14), (Lines{"14 Box enter Ball/FireChar", "14 Ball enter Box/Candle",
                                    "14 Box stay Ball/FireChar", "14 Ball stay Box/Candle"}));
  EXPECT_EQ(LinesOfStep(26), (Lines{"26 Box stay Ball/FireChar", "26 Ball stay Box/Candle"}));
  EXPECT_EQ(LinesOfStep(27), (Lines{"27 Box exit Ball/FireChar", "27 Ball exit Box/Candle"}));
  EXPECT_EQ(world.ContactCount(), 0u);
}

TEST_F(PhysicsScene, TwoCollidersInOneTriggerGiveTwoStaysEveryStepInRegistrationOrder) {
  GameObject& candle = Recorded("Candle", {0, 0, 0});
  candle.AddComponent<BoxCollider>(glm::vec3(3.0f), true);
  Place("A", {0.5f, 0, 0}).AddComponent<CapsuleCollider>(0.3f, 1.5f);
  Place("B", {-0.5f, 0, 0}).AddComponent<SphereCollider>(0.4f);

  Step(5);
  EXPECT_EQ(Count({"Candle enter"}), 2u);
  EXPECT_EQ(Count({"Candle stay"}), 10u);
  EXPECT_EQ(LinesOfStep(3), (Lines{"3 Candle stay A/Untagged", "3 Candle stay B/Untagged"}));
  EXPECT_EQ(world.ContactCount(), 2u);
}

// Most cases that do not touch overlap by bounding boxes: only the exact shapes tell them apart.
struct ShapeCase {
  const char* name;
  ColliderShape triggerShape;
  glm::vec3 triggerEuler;  // degrees
  ColliderShape otherShape;
  glm::vec3 otherPosition;
  bool touching;
  glm::vec3 otherEuler{0.0f};  // degrees
};

class ExactShapes : public PhysicsScene, public ::testing::WithParamInterface<ShapeCase> {};

Collider& AddShape(GameObject& o, ColliderShape shape, bool trigger) {
  switch (shape) {
    case ColliderShape::Box: return o.AddComponent<BoxCollider>(glm::vec3(2.0f), trigger);  // half extent 1
    case ColliderShape::Sphere: return o.AddComponent<SphereCollider>(0.5f, trigger);
    case ColliderShape::Capsule: return o.AddComponent<CapsuleCollider>(0.5f, 2.0f, trigger);  // segment y -0.5..0.5
  }
  throw std::logic_error("shape");
}

TEST_P(ExactShapes, ReportOnlyWhenTheShapesOverlap) {
  const ShapeCase& c = GetParam();
  GameObject& trigger = Recorded("Trigger", {0, 0, 0});
  trigger.GetTransform().SetEulerAngles(c.triggerEuler);
  AddShape(trigger, c.triggerShape, true);
  GameObject& other = Place("Other", c.otherPosition);
  other.GetTransform().SetEulerAngles(c.otherEuler);
  AddShape(other, c.otherShape, false);
  Step(2);
  EXPECT_EQ(Count({"Trigger enter Other"}), c.touching ? 1u : 0u);
  EXPECT_EQ(Count({"Trigger stay Other"}), c.touching ? 2u : 0u);
}

const float kNear = 1.0f + 0.5f / std::sqrt(3.0f);  // sphere of 0.5 just touching the corner (1,1,1)

INSTANTIATE_TEST_SUITE_P(
    Cases, ExactShapes,
    ::testing::Values(
        ShapeCase{"SphereOffBoxCorner", ColliderShape::Box, {}, ColliderShape::Sphere, glm::vec3(kNear + 0.02f), false},
        ShapeCase{"SphereAtBoxCorner", ColliderShape::Box, {}, ColliderShape::Sphere, glm::vec3(kNear - 0.02f), true},
        ShapeCase{"CapsuleOffBoxCorner", ColliderShape::Box, {}, ColliderShape::Capsule, {1.3f, 1.8f, 1.3f}, false},
        ShapeCase{"CapsuleAtBoxCorner", ColliderShape::Box, {}, ColliderShape::Capsule, {1.2f, 1.8f, 1.2f}, true},
        // A box turned 45 degrees about Y reaches sqrt(2) along the diagonal but only 1 along X.
        ShapeCase{
            "SphereBesideTurnedBox", ColliderShape::Box, {0, 45, 0}, ColliderShape::Sphere, {1.2f, 0, 1.2f}, false},
        ShapeCase{"SphereOnTurnedBoxTip", ColliderShape::Box, {0, 45, 0}, ColliderShape::Sphere, {1.7f, 0, 0}, true},
        ShapeCase{"SphereApartFromSphere", ColliderShape::Sphere, {}, ColliderShape::Sphere, {0.72f, 0.72f, 0}, false},
        ShapeCase{"SphereIntoSphere", ColliderShape::Sphere, {}, ColliderShape::Sphere, {0.68f, 0.68f, 0}, true},
        ShapeCase{"SphereOffCapsuleCap", ColliderShape::Capsule, {}, ColliderShape::Sphere, {0.75f, 1.25f, 0}, false},
        ShapeCase{"SphereOnCapsuleSide", ColliderShape::Capsule, {}, ColliderShape::Sphere, {0.95f, 0.3f, 0}, true},
        ShapeCase{"CapsuleBesideCapsule", ColliderShape::Capsule, {}, ColliderShape::Capsule, {1.05f, 0.5f, 0}, false},
        ShapeCase{"CapsuleAgainstCapsule", ColliderShape::Capsule, {}, ColliderShape::Capsule, {0.95f, 0.5f, 0}, true},
        ShapeCase{"SphereDeepInsideBox", ColliderShape::Box, {}, ColliderShape::Sphere, {0.1f, 0, 0}, true},
        ShapeCase{"CapsuleDeepInsideBox", ColliderShape::Box, {}, ColliderShape::Capsule, {0, 0, 0}, true},
        ShapeCase{"BoxOffTurnedBox", ColliderShape::Box, {0, 45, 0}, ColliderShape::Box, {2.3f, 0, 2.3f}, false},
        ShapeCase{"BoxIntoBox", ColliderShape::Box, {0, 45, 0}, ColliderShape::Box, {2.3f, 0, 0}, true},
        // A capsule lying along X over the box: its underside at y - 0.5 against the top at 1.
        ShapeCase{"LyingCapsuleAboveBox",
                  ColliderShape::Box,
                  {},
                  ColliderShape::Capsule,
                  {0.5f, 1.52f, 0},
                  false,
                  {0, 0, 90}},
        ShapeCase{
            "LyingCapsuleOnBox", ColliderShape::Box, {}, ColliderShape::Capsule, {0.5f, 1.48f, 0}, true, {0, 0, 90}},
        // Beyond the box's end in X the lying capsule's cap must reach the corner edge.
        ShapeCase{"LyingCapsuleOffBoxEdge",
                  ColliderShape::Box,
                  {},
                  ColliderShape::Capsule,
                  {1.95f, 1.3f, 0},
                  false,
                  {0, 0, 90}},
        ShapeCase{"LyingCapsuleOverBoxEdge",
                  ColliderShape::Box,
                  {},
                  ColliderShape::Capsule,
                  {1.6f, 1.3f, 0},
                  true,
                  {0, 0, 90}},
        // Crossed capsules: the upright one's top end against the middle of the lying one.
        ShapeCase{"CapsulesCrossedApart",
                  ColliderShape::Capsule,
                  {},
                  ColliderShape::Capsule,
                  {0.8f, 1.2f, 0},
                  false,
                  {90, 0, 0}},
        ShapeCase{"CapsulesCrossedTouching",
                  ColliderShape::Capsule,
                  {},
                  ColliderShape::Capsule,
                  {0.7f, 1.1f, 0},
                  true,
                  {90, 0, 0}},
        // Boxes turned about crossed axes: here only an edge-edge axis separates them.
        ShapeCase{"BoxEdgeOffTurnedBoxEdge",
                  ColliderShape::Box,
                  {0, 45, 0},
                  ColliderShape::Box,
                  {2.1f, 2.1f, 1.2f},
                  false,
                  {45, 0, 0}},
        ShapeCase{"BoxEdgeOnTurnedBoxEdge",
                  ColliderShape::Box,
                  {0, 45, 0},
                  ColliderShape::Box,
                  {1.8f, 1.8f, 1.0f},
                  true,
                  {45, 0, 0}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, TwoSolidCollidersNeverReportButTwoTriggersBothHear) {
  Recorded("WallA", {0, 0, 0}).AddComponent<BoxCollider>(glm::vec3(1.0f));
  Recorded("WallB", {0.5f, 0, 0}).AddComponent<BoxCollider>(glm::vec3(1.0f));
  Recorded("FriendA", {5, 0, 0}).AddComponent<CapsuleCollider>(0.5f, 2.0f, true);
  Recorded("FriendB", {5.5f, 0, 0}).AddComponent<CapsuleCollider>(0.5f, 2.0f, true);
  Step();
  EXPECT_EQ(Count({"Wall"}), 0u);
  EXPECT_EQ(LinesOfStep(1), (Lines{"1 FriendA enter FriendB/Untagged", "1 FriendB enter FriendA/Untagged",
                                   "1 FriendA stay FriendB/Untagged", "1 FriendB stay FriendA/Untagged"}));
}

TEST_F(PhysicsScene, CollidersOfOneObjectOrOneBodyDoNotTouchEachOtherAndBodyHearsItsChildren) {
  GameObject& character = Recorded("Character", {0, 0, 0});
  character.AddComponent<Rigidbody>(true);
  character.AddComponent<CapsuleCollider>(0.5f, 2.0f);
  character.AddComponent<SphereCollider>(1.0f, true);  // same object: no contact with the capsule
  GameObject& sensor = Recorded("Sensor", {0, 0, 0.5f}, &character.GetTransform());
  sensor.AddComponent<SphereCollider>(1.5f, true);  // same body: no contact with either
  Step();
  EXPECT_TRUE(log.empty()) << log.front();

  GameObject& coin = Recorded("Coin", {0, 0, 2.2f});
  coin.SetTag("Coin");
  coin.AddComponent<BoxCollider>(glm::vec3(0.5f), true);
  Step();
  // Only the child sensor reaches the coin; the body's object hears its child's contact too.
  EXPECT_EQ(LinesOfStep(2),
            (Lines{"2 Sensor enter Coin/Coin", "2 Character enter Coin/Coin", "2 Coin enter Sensor/Untagged",
                   "2 Sensor stay Coin/Coin", "2 Character stay Coin/Coin", "2 Coin stay Sensor/Untagged"}));
}

TEST_F(PhysicsScene, CollidersFollowTheirParentsPoseAndScale) {
  GameObject& trigger = Recorded("Trigger", {0, 0, 0});
  trigger.AddComponent<BoxCollider>(glm::vec3(1.0f), true);
  GameObject& root = Place("Root", {10, 0, 0});
  GameObject& child = Place("Child", {10, 0, 2}, &root.GetTransform());
  auto& sphere = child.AddComponent<SphereCollider>(0.5f);
  sphere.SetCenter({0, 0, -1});  // local offset: the shape sits at (10, 0, 1)
  Step();
  EXPECT_TRUE(log.empty());

  root.GetTransform().SetPosition({0, 0, -1});  // the shape now at (0, 0, 0)
  Step();
  EXPECT_EQ(Count({"Trigger enter Child"}), 1u);

  // Scaled by 4 about the root, the shape moves to (0, 0, 3) with radius 2, clear of the
  // trigger's face at z = 0.5.
  root.GetTransform().SetLocalScale(glm::vec3(4.0f));
  Step();
  EXPECT_EQ(Count({"Trigger exit Child"}), 1u);
}

TEST_F(PhysicsScene, SphereRadiusChangeTakesEffectAtTheNextStep) {
  GameObject& field = Recorded("Field", {0, 0, 0});
  auto& sphere = field.AddComponent<SphereCollider>(1.0f, true);
  Place("Post", {3, 0, 0}).AddComponent<BoxCollider>(glm::vec3(1.0f));  // near face at x = 2.5
  Step();
  EXPECT_TRUE(log.empty());

  sphere.SetRadius(2.6f);
  EXPECT_FALSE(world.IsInContact(sphere, *engine.FindByName("Post")->GetComponent<Collider>()));
  Step();
  EXPECT_EQ(Count({"2 Field enter Post"}), 1u);

  sphere.SetRadius(2.4f);
  Step();
  EXPECT_EQ(Count({"3 Field exit Post"}), 1u);
  EXPECT_EQ(world.ContactCount(), 0u);
}

TEST_F(PhysicsScene, IgnoredLayerPairEndsItsContactAndResumesWhenAllowedAgain) {
  GameObject& zone = Recorded("Zone", {0, 0, 0});
  zone.AddComponent<BoxCollider>(glm::vec3(2.0f), true);
  GameObject& ghost = Place("Ghost", {0, 0, 0});
  ghost.SetLayer(*LayerMask::NameToLayer("Character"));
  ghost.AddComponent<SphereCollider>(0.5f);
  Step();
  ASSERT_EQ(Count({"Zone enter Ghost"}), 1u);

  world.IgnoreLayerCollision(0, ghost.Layer());
  EXPECT_TRUE(world.GetIgnoreLayerCollision(ghost.Layer(), 0));
  Step(3);
  EXPECT_EQ(Count({"2 Zone exit Ghost"}), 1u);
  EXPECT_EQ(Count({"Zone stay Ghost"}), 1u);

  world.IgnoreLayerCollision(0, ghost.Layer(), false);
  Step();
  EXPECT_EQ(Count({"5 Zone enter Ghost"}), 1u);

  // Moving the object to an ignored layer at run time counts too.
  world.IgnoreLayerCollision(0, 4);
  ghost.SetLayer(4);
  Step();
  EXPECT_EQ(Count({"6 Zone exit Ghost"}), 1u);
}

TEST_F(PhysicsScene, TriggerFlagSwitchedAtRunTimeStartsAndEndsContacts) {
  GameObject& a = Recorded("A", {0, 0, 0});
  auto& box = a.AddComponent<BoxCollider>(glm::vec3(2.0f));
  Place("B", {0.5f, 0, 0}).AddComponent<SphereCollider>(0.5f);
  Step();
  EXPECT_TRUE(log.empty());
  box.SetTrigger(true);
  Step();
  EXPECT_EQ(Count({"2 A enter B"}), 1u);
  box.SetTrigger(false);
  Step();
  EXPECT_EQ(Count({"3 A exit B"}), 1u);
}

}  // namespace

namespace {
// Hears only the leaving; its default enter and stay hooks are passed over after their first call.
class ExitOnly : public Component {
 public:
  explicit ExitOnly(std::vector<std::string>& log) : log_(log) {}

 protected:
  void OnTriggerExit(Collider& other) override {
    log_.push_back(Object().Name() + " exit only " + other.Object().Name());
  }

 private:
  std::vector<std::string>& log_;
};
}  // namespace

TEST_F(PhysicsScene, ComponentWithOneTriggerHookGetsItBesideASiblingThatHearsAll) {
  GameObject& pad = Recorded("Pad", {0, 0, 0});
  pad.AddComponent<ExitOnly>(log);
  pad.AddComponent<BoxCollider>(glm::vec3(2.0f), true);
  GameObject& ball = Place("Ball", {0, 0, 0});
  auto& sphere = ball.AddComponent<SphereCollider>(0.5f);
  Step(3);
  EXPECT_EQ(Count({"Pad enter Ball"}), 1u);
  EXPECT_EQ(Count({"Pad stay Ball"}), 3u);
  EXPECT_EQ(Count({"exit only"}), 0u);
  sphere.SetEnabled(false);
  Step();
  EXPECT_EQ(LinesOfStep(4), (Lines{"4 Pad exit Ball/Untagged"}));
  EXPECT_EQ(Count({"Pad exit only Ball"}), 1u);
  sphere.SetEnabled(true);
  Step(2);
  sphere.SetEnabled(false);
  Step();
  EXPECT_EQ(Count({"Pad enter Ball"}), 2u);
  EXPECT_EQ(Count({"Pad exit only Ball"}), 2u);
}
