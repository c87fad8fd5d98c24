// Colliders that go away while in contact: disabled, deactivated, destroyed, in and out of the
// trigger handlers, scene loads and engine teardown.
#include "PhysicsTestSupport.h"

using namespace physics_test;

namespace {

using Lines = std::vector<std::string>;

// A zone trigger with a walker standing in it (the walker under a group object).
class Overlapping : public PhysicsScene {
 protected:
  // Spends step 1 on making the contact, so step numbers in the tests built on this fixture start
  // at 2. The box reaches from -1 to 1 on each axis and the capsule from 0.1 to 0.9 along X, so
  // they overlap well clear of the edges.
  void SetUp() override {
    zone = &Recorded("Zone", {0, 0, 0});
    zone->SetTag("Candle");
    zoneCollider = &zone->AddComponent<BoxCollider>(glm::vec3(2.0f), true);
    group = &Place("Group", {0, 0, 0});
    walker = &Recorded("Walker", {0.5f, 0, 0}, &group->GetTransform());
    walker->SetTag("FireChar");
    walkerCollider = &walker->AddComponent<CapsuleCollider>(0.4f, 1.8f);
    Step();
    ASSERT_EQ(LinesOfStep(1).size(), 4u);  // enter and stay on both sides
  }
  size_t WalkerLinesAfter(uint64_t step) const {
    size_t n = 0;
    // std::stoull reads the leading step number and stops at the space. It throws on a line that
    // doesn't start with digits, so this works only while ContactRecorder alone writes to the log.
    for (const auto& line : log)
      if (std::stoull(line) > step && line.find("Walker") != std::string::npos) ++n;
    return n;
  }

  GameObject* zone = nullptr;
  GameObject* group = nullptr;
  GameObject* walker = nullptr;
  Collider* zoneCollider = nullptr;
  Collider* walkerCollider = nullptr;
};

enum class Departure { DisableCollider, DeactivateObject, DeactivateParent };

struct DepartureCase {
  const char* name;
  Departure how;
};

class WalkerLeaves : public Overlapping, public ::testing::WithParamInterface<DepartureCase> {
 protected:
  void Depart(bool away) {
    switch (GetParam().how) {
      case Departure::DisableCollider: walkerCollider->SetEnabled(!away); break;
      case Departure::DeactivateObject: walker->SetActive(!away); break;
      case Departure::DeactivateParent: group->SetActive(!away); break;
    }
  }
};

TEST_P(WalkerLeaves, OtherSideGetsExitAtTheNextStepAndTheDepartedSideNothing) {
  Depart(true);
  EXPECT_FALSE(walkerCollider->IsRegistered());
  EXPECT_TRUE(world.OverlapSphere({0.5f, 0, 0}, 0.1f).empty());  // gone from queries at once
  // Runs steps 2, 3 and 4, which is why the return below shows up in step 5.
  Step(3);
  EXPECT_EQ(LinesOfStep(2), (Lines{"2 Zone exit Walker/FireChar"}));
  EXPECT_TRUE(LinesOfStep(3).empty());
  EXPECT_EQ(world.ContactCount(), 0u);

  Depart(false);  // back, still standing in the zone: a fresh contact
  Step();
  EXPECT_EQ(LinesOfStep(5), (Lines{"5 Zone enter Walker/FireChar", "5 Walker enter Zone/Candle",
                                   "5 Zone stay Walker/FireChar", "5 Walker stay Zone/Candle"}));
}

// Contacts are compared from step to step, not tracked as colliders change. The pair is there in
// step 1 and again in step 2, so it gets a stay with no exit or second enter.
TEST_P(WalkerLeaves, AnAbsenceBetweenTwoStepsIsNotSeen) {
  Depart(true);
  Depart(false);
  Step();
  EXPECT_EQ(LinesOfStep(2), (Lines{"2 Zone stay Walker/FireChar", "2 Walker stay Zone/Candle"}));
}

// The exit would pass the zone a reference to the walker's collider, which no longer exists by
// step 2, so the pending pair has to be dropped with the walker.
TEST_P(WalkerLeaves, DestroyedAfterLeavingGetsNoExitDelivered) {
  Depart(true);
  engine.Destroy(*walker);  // before the step that would have told the zone
  Step(2);
  EXPECT_EQ(Count({"exit"}), 0u);
  EXPECT_EQ(world.ContactCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, WalkerLeaves,
                         ::testing::Values(DepartureCase{"DisableCollider", Departure::DisableCollider},
                                           DepartureCase{"DeactivateObject", Departure::DeactivateObject},
                                           DepartureCase{"DeactivateParent", Departure::DeactivateParent}),
                         [](const ::testing::TestParamInfo<DepartureCase>& info) {
                           return std::string(info.param.name);
                         });

// Ways out for good. The collider itself is gone, so unlike with Departure no exit is delivered to
// either side.
enum class Removal { DestroyObject, DestroyParent, RemoveCollider };

class WalkerDestroyed : public Overlapping, public ::testing::WithParamInterface<Removal> {};

TEST_P(WalkerDestroyed, PairsEndSilentlyAndNothingIsToldWithItAgain) {
  switch (GetParam()) {
    case Removal::DestroyObject: engine.Destroy(*walker); break;
    case Removal::DestroyParent: engine.Destroy(*group); break;
    case Removal::RemoveCollider: walker->RemoveComponent(*walkerCollider); break;
  }
  EXPECT_EQ(world.ContactCount(), 0u);
  Step(3);
  EXPECT_EQ(WalkerLinesAfter(1), 0u);
  EXPECT_EQ(Count({"exit"}), 0u);
  EXPECT_EQ(world.RegisteredCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, WalkerDestroyed,
                         ::testing::Values(Removal::DestroyObject, Removal::DestroyParent, Removal::RemoveCollider),
                         [](const auto& info) -> std::string {
                           switch (info.param) {
                             case Removal::DestroyObject: return "DestroyObject";
                             case Removal::DestroyParent: return "DestroyParent";
                             case Removal::RemoveCollider: return "RemoveCollider";
                           }
                           return "Unknown";
                         });

// Destroys the object of whatever tagged "Coin" it touches, as a pickup collector would.
class Collector : public Component {
 protected:
  void OnTriggerEnter(Collider& other) override {
    if (other.Object().CompareTag("Coin")) GetEngine().Destroy(other.Object());
  }
};

// Hides its own object on the first contact, like a coin taken away.
class HideOnTouch : public Component {
 protected:
  void OnTriggerEnter(Collider&) override { Object().SetActive(false); }
};

// Without the collector step 1 would log four lines. Only the first is left: the coin's enter,
// both stays and any exit fall away because the coin is destroyed during the player's enter.
TEST_F(PhysicsScene, HandlerDestroyingTheOtherSideStopsEveryLaterCallOfThatPair) {
  GameObject& player = Recorded("Player", {0, 0, 0});
  player.AddComponent<Collector>();
  player.AddComponent<SphereCollider>(0.5f, true);
  GameObject& coin = Recorded("Coin", {0.5f, 0, 0});  // registered after the player: told second
  coin.SetTag("Coin");
  coin.AddComponent<BoxCollider>(glm::vec3(0.5f), true);
  Step(3);
  EXPECT_EQ(log, (Lines{"1 Player enter Coin/Coin"}));
  EXPECT_EQ(engine.FindByName("Coin"), nullptr);
}

TEST_F(PhysicsScene, HandlerDeactivatingItsOwnObjectEndsThePairWithExitToTheOtherSide) {
  GameObject& player = Recorded("Player", {0, 0, 0});
  player.AddComponent<SphereCollider>(0.5f, true);
  GameObject& coin = Recorded("Coin", {0.5f, 0, 0});
  coin.AddComponent<HideOnTouch>();
  coin.AddComponent<BoxCollider>(glm::vec3(0.5f), true);
  Step(3);
  EXPECT_EQ(log,
            (Lines{"1 Player enter Coin/Untagged", "1 Coin enter Player/Untagged", "2 Player exit Coin/Untagged"}));
}

// On its first contact, casts a ray and grows a second trigger on a new child.
class Sprouter : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  bool rayHit = false;

 protected:
  void OnTriggerEnter(Collider&) override {
    // The bud's trigger can touch the plant's own, as no Rigidbody joins them, and so call this
    // again; the flag keeps it to one bud.
    if (sprouted_) return;
    sprouted_ = true;
    // The ray runs along Z at x = 0.5, through the middle of the rock. The plant's sphere is a
    // trigger, which a default cast skips.
    rayHit = GetEngine().GetService<PhysicsWorld>()->Raycast({0.5f, 0, -5}, {0, 0, 1}).has_value();
    GameObject& bud = GetEngine().CreateObject("Bud", &GetTransform());
    bud.AddComponent<ContactRecorder>(*log);
    bud.AddComponent<SphereCollider>(1.0f, true);
  }

 private:
  bool sprouted_ = false;
};

TEST_F(PhysicsScene, HandlersMayQueryAndAddCollidersAndTheNewOnesJoinAtTheNextStep) {
  GameObject& plant = Place("Plant", {0, 0, 0});
  auto& sprouter = plant.AddComponent<Sprouter>();
  sprouter.log = &log;
  plant.AddComponent<SphereCollider>(0.5f, true);
  Recorded("Rock", {0.5f, 0, 0}).AddComponent<BoxCollider>(glm::vec3(0.5f));
  Step();
  EXPECT_TRUE(sprouter.rayHit);  // the rock, seen from the handler
  // The bud's sphere has radius 1 and already covers the rock's near face at x = 0.25, yet the
  // pairs of step 1 are settled before it joins.
  EXPECT_EQ(Count({"Bud"}), 0u);
  Step();
  EXPECT_EQ(Count({"2 Bud enter Rock"}), 1u);
  EXPECT_EQ(Count({"2 Rock enter Bud"}), 1u);
}

// Builds the same overlapping pair on every load of the scene.
void BuildArena(Engine& engine, std::vector<std::string>& log) {
  // Both objects stay where they are created, at the same spot, so the spheres overlap from the
  // first step. One trigger is enough to make them a pair.
  GameObject& zone = engine.CreateObject("Zone");
  zone.AddComponent<ContactRecorder>(log);
  zone.AddComponent<SphereCollider>(2.0f, true);
  GameObject& walker = engine.CreateObject("Walker");
  walker.AddComponent<ContactRecorder>(log);
  walker.AddComponent<SphereCollider>(0.5f);
}

TEST_F(PhysicsScene, SceneLoadEndsContactsWithoutCallsAndTheNewSceneStartsFresh) {
  engine.RegisterScene("Arena", [this](Engine& e) { BuildArena(e, log); });
  engine.LoadSceneNow("Arena");
  Step(2);
  engine.LoadScene("Arena");  // at the end of this frame
  Step();
  Step();
  EXPECT_EQ(Count({"exit"}), 0u);
  EXPECT_EQ(Count({"Zone enter"}), 2u);  // once per load
  EXPECT_EQ(world.ContactCount(), 1u);
  EXPECT_EQ(world.RegisteredCount(), 2u);
}

TEST(PhysicsTeardown, EngineGoingAwayWithContactsMakesNoCalls) {
  // Outlives the engine, because the recorders hold a reference to it and could still write while
  // the engine is torn down.
  std::vector<std::string> log;
  {
    Engine engine;
    PhysicsWorld::Install(engine);
    BuildArena(engine, log);
    engine.Frame(Time::kFixedDeltaTime);
    ASSERT_EQ(log.size(), 4u);
  }
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(PhysicsScene, RigidbodyAddedAboveTwoTouchingCollidersMakesThemOneBody) {
  GameObject& root = Recorded("Root", {0, 0, 0});
  GameObject& a = Recorded("A", {0, 0, 0}, &root.GetTransform());
  a.AddComponent<SphereCollider>(1.0f, true);
  GameObject& b = Recorded("B", {0.5f, 0, 0}, &root.GetTransform());
  b.AddComponent<SphereCollider>(1.0f);
  Step();
  ASSERT_EQ(Count({"A enter B"}), 1u);
  EXPECT_EQ(a.GetComponent<Collider>()->GetAttachedRigidbody(), nullptr);

  Rigidbody& body = root.AddComponent<Rigidbody>();
  EXPECT_EQ(a.GetComponent<Collider>()->GetAttachedRigidbody(), &body);
  EXPECT_FALSE(body.IsKinematic());
  body.SetKinematic(true);
  EXPECT_TRUE(body.IsKinematic());
  Step();
  EXPECT_EQ(Count({"2 A exit B"}), 1u);
  EXPECT_EQ(Count({"2 B exit A"}), 1u);

  // Ends the life of body, so the reference must not be used below. A and B are separate again
  // and, still overlapping, enter anew.
  root.RemoveComponent(body);
  Step();
  EXPECT_EQ(Count({"3 A enter B"}), 1u);
}

TEST(PhysicsWithoutWorld, ColliderIsInert) {
  Engine bare;
  GameObject& o = bare.CreateObject("Loner");
  auto& sphere = o.AddComponent<SphereCollider>(1.0f, true);
  bare.Frame(Time::kFixedDeltaTime);
  EXPECT_FALSE(sphere.IsRegistered());
  // The destroy and the frame after it have no expectation of their own: they pass by getting
  // through without a world to unregister from.
  bare.Destroy(o);
  bare.Frame(Time::kFixedDeltaTime);
}

}  // namespace
