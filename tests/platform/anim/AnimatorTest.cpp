#include "platform/anim/Animator.h"
#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

using namespace platform;

namespace {

JsonCursor Cursor(const nlohmann::json& json) {
  // Each document has its own allocation, so its address stays the same when the vector grows. The
  // documents live until the program ends, and a cursor can therefore be used at any later time.
  static std::vector<std::unique_ptr<nlohmann::json>> keep;  // cursors point into the document
  keep.push_back(std::make_unique<nlohmann::json>(json));
  return JsonCursor(*keep.back(), std::make_shared<std::string>("anim/test.json"), "");
}

// Catches only ContentError, so another exception still fails the test that caused it. If the body
// throws nothing, no message comes back and the caller's search for one fails.
std::string ErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ContentError& e) {
    return e.what();
  }
  return "";
}

// Idle <-> Run on "Speed", any state -> Attack on the trigger, Attack back to Idle at its end.
const nlohmann::json kCharacter = nlohmann::json::parse(R"({
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1.0, "loop": true},
    {"name": "Run", "length": 1.0, "loop": true,
     "events": [{"time": 0.75, "function": "Footstep", "string": "right"},
                {"time": 0.25, "function": "Footstep", "string": "left"}]},
    {"name": "Attack", "length": 0.5,
     "events": [{"time": 0.5, "function": "Hit", "int": 3, "float": 1.5}]}
  ],
  "transitions": [
    {"to": "Attack", "conditions": [{"trigger": "Attack"}]},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "greater": 0.1}]},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Speed", "less": 0.1}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0}
  ]
})");

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : object(engine.CreateObject("Model")), animator(object.AddComponent<Animator>()) {}
  // Must be declared before the two references below, which are bound to objects this engine
  // creates and owns.
  Engine engine;
  GameObject& object;
  Animator& animator;
};

}  // namespace

TEST_F(AnimatorTest, ParametersDefaultAndKeepTheirValues) {
  // Reading a parameter that was never set gives zero or false.
  EXPECT_EQ(animator.GetFloat("Speed"), 0.0f);
  EXPECT_FALSE(animator.GetBool("Frozen"));
  animator.SetFloat("Speed", 2.5f);
  animator.SetBool("Frozen", true);
  animator.SetBool("CandleLighting", false);
  EXPECT_EQ(animator.GetFloat("Speed"), 2.5f);
  EXPECT_TRUE(animator.GetBool("Frozen"));
  EXPECT_FALSE(animator.GetBool("CandleLighting"));
}

TEST_F(AnimatorTest, TriggerStaysUntilConsumedOrReset) {
  EXPECT_FALSE(animator.ConsumeTrigger("Lit"));
  animator.SetTrigger("Lit");
  animator.SetTrigger("Lit");  // setting twice is still one trigger
  EXPECT_TRUE(animator.IsTriggerSet("Lit"));
  // Time alone does not clear a trigger. It goes when a transition takes it, or through
  // ConsumeTrigger or ResetTrigger.
  animator.Advance(0.5f);  // no controller: nothing consumes it
  EXPECT_TRUE(animator.ConsumeTrigger("Lit"));
  EXPECT_FALSE(animator.IsTriggerSet("Lit"));
  animator.SetTrigger("Increase");
  animator.ResetTrigger("Increase");
  EXPECT_FALSE(animator.ConsumeTrigger("Increase"));
}

TEST_F(AnimatorTest, RunFiresFootstepsAtQuarterAndThreeQuarterOfEveryLoop) {
  ASSERT_TRUE(animator.SetController(AnimatorController::FromJson(Cursor(kCharacter))));
  std::vector<std::pair<std::string, float>> steps;
  animator.AddEventHandler("Footstep", [&](const AnimationEventArgs& a) {
    steps.emplace_back(a.stringParameter, animator.NormalizedTime());
  });
  animator.SetFloat("Speed", 3.0f);
  animator.Advance(0.05f);
  ASSERT_EQ(animator.CurrentState(), "Run");
  for (int i = 0; i < 20; ++i) animator.Advance(0.1f);  // two passes of the 1 s clip
  ASSERT_EQ(steps.size(), 4u);
  const std::vector<std::pair<std::string, float>> expected{
      {"left", 0.3f}, {"right", 0.8f}, {"left", 1.3f}, {"right", 1.8f}};
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].first, expected[i].first);
    EXPECT_NEAR(steps[i].second, expected[i].second, 1e-4f) << "footstep " << i;
  }
  // One long frame that spans a whole pass still fires both, in time order.
  steps.clear();
  animator.Advance(1.0f);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].first, "left");
  EXPECT_EQ(steps[1].first, "right");
}

TEST_F(AnimatorTest, AttackTriggerPlaysAttackOnceThenReturnsToIdle) {
  ASSERT_TRUE(animator.SetController(AnimatorController::FromJson(Cursor(kCharacter))));
  std::vector<AnimationEventArgs> hits;
  animator.AddEventHandler("Hit", [&](const AnimationEventArgs& a) { hits.push_back(a); });
  animator.SetTrigger("Attack");
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Attack");
  EXPECT_FALSE(animator.IsTriggerSet("Attack"));  // taken by the transition
  // The first step only entered Attack, so these four bring it to 0.4 s. Hit sits at half of the
  // 0.5 s clip and fires when 0.25 s is passed.
  for (int i = 0; i < 4; ++i) animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Attack");  // 0.4 s of 0.5 s
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Idle");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].intParameter, 3);
  EXPECT_EQ(hits[0].floatParameter, 1.5f);
  // Another second in Idle shows that the used trigger does not start a second attack.
  for (int i = 0; i < 10; ++i) animator.Advance(0.1f);
  EXPECT_EQ(hits.size(), 1u);
  EXPECT_EQ(animator.CurrentState(), "Idle");
}

TEST_F(AnimatorTest, EventsAtTimeZeroFireWhenTheStateStarts) {
  AnimatorController c;
  c.states.push_back(AnimationClip{"Pop", 1.0f, true, {AnimationEvent{0.0f, "Start", {}}}});
  ASSERT_TRUE(animator.SetController(c));
  int starts = 0;
  // Added after the controller was set, and it still hears the first start: the event at 0 is
  // fired by the first Advance and not by SetController.
  animator.AddEventHandler("Start", [&](const AnimationEventArgs&) { ++starts; });
  animator.Advance(0.5f);
  EXPECT_EQ(starts, 1);
  animator.Advance(0.6f);  // wraps: the second pass starts
  EXPECT_EQ(starts, 2);
}

TEST_F(AnimatorTest, UpdateAdvancesWithTheFrameTime) {
  ASSERT_TRUE(animator.SetController(AnimatorController::FromJson(Cursor(kCharacter))));
  animator.SetFloat("Speed", 1.0f);
  int steps = 0;
  animator.AddEventHandler("Footstep", [&](const AnimationEventArgs&) { ++steps; });
  // 30 of these frames play Run, which is 0.5 s. That is past the footstep at 0.25 and short of
  // the one at 0.75.
  for (int i = 0; i < 31; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_EQ(animator.CurrentState(), "Run");
  EXPECT_EQ(steps, 1);  // the first Update leaves Idle; about half a second of Run has played
}

namespace {
struct HookComponent : Component, AnimationEventReceiver {
  std::vector<std::string> calls;
  bool ReceiveAnimationEvent(std::string_view function, const AnimationEventArgs& args) override {
    // Returning false declines the event, and the animator then treats it as one without a
    // receiver.
    if (function != "PlaySound") return false;
    calls.push_back(args.stringParameter);
    return true;
  }
};
}  // namespace

TEST_F(AnimatorTest, ReceiverOnTheSameObjectTakesEventsWithoutHandlersAndStrayEventsWarnOnce) {
  auto& hook = object.AddComponent<HookComponent>();
  LogCapture log;
  animator.FireEvent(AnimationEvent{0.5f, "PlaySound", {"swoosh", 0, 0.0f}});
  // The two events share a name but not a time, so the single warning below is kept per function
  // name and not per event.
  animator.FireEvent(AnimationEvent{0.5f, "Nobody", {}});
  animator.FireEvent(AnimationEvent{0.6f, "Nobody", {}});
  EXPECT_EQ(hook.calls, std::vector<std::string>{"swoosh"});
  EXPECT_EQ(log.Count("animation event 'Nobody'"), 1);
}

TEST_F(AnimatorTest, HandlerOfADestroyedComponentIsDropped) {
  auto& hook = object.AddComponent<HookComponent>();
  int calls = 0;
  animator.AddEventHandler(
      "Step", [&](const AnimationEventArgs&) { ++calls; }, hook.LifeToken());
  animator.FireEvent(AnimationEvent{0.0f, "Step", {}});
  object.RemoveComponent(hook);
  LogCapture log;
  animator.FireEvent(AnimationEvent{0.0f, "Step", {}});
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.Contains("has no receiver"));
}

TEST(AnimatorController, BadContentNamesTheField) {
  struct Case {
    const char* json;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"states": []})", "anim/test.json: /states: expected at least one state"},
      {R"({"states": [{"name": "A", "length": 0}]})", "/states/0/length: expected a value > 0"},
      {R"({"states": [{"name": "A", "length": 1, "events": [{"time": 1.5, "function": "F"}]}]})",
       "/states/0/events/0/time: expected a value in [0, 1]"},
      {R"({"states": [{"name": "A", "length": 1}], "transitions": [{"to": "B", "exitTime": 1}]})",
       "/transitions/0/to: 'B' is not a state"},
      {R"({"states": [{"name": "A", "length": 1}], "transitions": [{"to": "A"}]})",
       "/transitions/0: expected \"conditions\" or \"exitTime\""},
      {R"({"states": [{"name": "A", "length": 1}], "transitions": [{"to": "A", "conditions": [{"parameter": "S"}]}]})",
       "/transitions/0/conditions/0: expected exactly one of"},
      {R"({"states": [{"name": "A", "length": 1}, {"name": "A", "length": 1}]})",
       "/states/1/name: state 'A' is listed twice"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf([&] { AnimatorController::FromJson(Cursor(nlohmann::json::parse(c.json))); });
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.json << " gave: " << error;
  }
}

TEST_F(AnimatorTest, RefusedControllerKeepsThePreviousOne) {
  ASSERT_TRUE(animator.SetController(AnimatorController::FromJson(Cursor(kCharacter))));
  AnimatorController bad;
  // Built in code and so never checked by FromJson. SetController has to find the bad length
  // itself.
  bad.states.push_back(AnimationClip{"X", -1.0f, false, {}});
  LogCapture log;
  EXPECT_FALSE(animator.SetController(bad));
  EXPECT_TRUE(log.Contains("animator on 'Model': controller refused: state 'X' has length"));
  EXPECT_EQ(animator.CurrentState(), "Idle");
}

TEST_F(AnimatorTest, HandlerThatFiresAnotherEventDoesNotMakeLaterHandlersMissed) {
  auto& hook = object.AddComponent<HookComponent>();
  int inner = 0, second = 0;
  animator.AddEventHandler(
      "Inner", [&](const AnimationEventArgs&) { ++inner; }, hook.LifeToken());
  animator.AddEventHandler("Outer", [&](const AnimationEventArgs&) {
    object.RemoveComponent(hook);  // the guarded handler expires...
    LogCapture quiet;
    animator.FireEvent(AnimationEvent{0.0f, "Inner", {}});  // ...during a nested walk
  });
  animator.AddEventHandler("Outer", [&](const AnimationEventArgs&) { ++second; });
  animator.FireEvent(AnimationEvent{0.0f, "Outer", {}});
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(second, 1);
}

// The characters' controller in content: walk, freeze, light candles, attack.
TEST_F(AnimatorTest, CharacterControllerFromContentFollowsTheCharacterParameters) {
  // The source directory comes from the build, so the test does not depend on the directory it is
  // run from.
  Content content(std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content");
  ASSERT_TRUE(animator.SetController(AnimatorController::FromJson(content.Load("anim/character.json"))));
  std::vector<std::string> sounds;
  animator.AddEventHandler("PlaySound", [&](const AnimationEventArgs& a) { sounds.push_back(a.stringParameter); });
  const auto step = [&](int frames) {
    // Steps of 0.05 s. A single one is enough for each state change below.
    for (int i = 0; i < frames; ++i) animator.Advance(0.05f);
  };
  animator.SetFloat("Speed", 4.0f);
  step(1);
  EXPECT_EQ(animator.CurrentState(), "Run");
  step(12);  // one 0.6 s stride: two footsteps
  EXPECT_EQ(sounds, (std::vector<std::string>{"footstep", "footstep"}));
  animator.SetBool("Frozen", true);
  step(1);
  EXPECT_EQ(animator.CurrentState(), "Frozen");
  // Cleared before the thaw, so that the character comes to rest in Idle and is not sent running
  // again.
  animator.SetFloat("Speed", 0.0f);
  animator.SetBool("Frozen", false);
  step(1);
  EXPECT_EQ(animator.CurrentState(), "Idle");
  animator.SetBool("CandleLighting", true);
  step(1);
  EXPECT_EQ(animator.CurrentState(), "CandleLighting");
  animator.SetBool("CandleLighting", false);
  animator.SetTrigger("Attack");
  step(1);
  EXPECT_EQ(animator.CurrentState(), "Attack");
  // Half a second, within which the attack has to end and return to Idle.
  step(10);
  EXPECT_EQ(animator.CurrentState(), "Idle");
}

// Parameters and triggers set before a controller, and a controller replaced by another whose states
// come in another order, drive the transitions as they would with the parameters set afterwards.
TEST_F(AnimatorTest, ParametersSetBeforeTheControllerAndAReplacedControllerDriveTransitions) {
  animator.SetFloat("Speed", 3.0f);
  animator.SetTrigger("Attack");
  ASSERT_TRUE(animator.SetController(AnimatorController::FromJson(Cursor(kCharacter))));
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Attack");
  EXPECT_FALSE(animator.IsTriggerSet("Attack"));
  for (int i = 0; i < 6; ++i) animator.Advance(0.1f);  // Attack ends, Idle, then Run on Speed
  EXPECT_EQ(animator.CurrentState(), "Run");

  nlohmann::json reordered = kCharacter;
  std::reverse(reordered["states"].begin(), reordered["states"].end());
  reordered["transitions"].push_back(
      {{"from", "Idle"}, {"to", "Attack"}, {"conditions", {{{"parameter", "Alert"}, {"is", true}}}}});
  ASSERT_TRUE(animator.SetController(AnimatorController::FromJson(Cursor(reordered))));
  EXPECT_EQ(animator.CurrentState(), "Idle");
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Run");
  animator.SetFloat("Speed", 0.0f);
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Idle");
  animator.SetBool("Alert", true);
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Attack");
}

// A handler that sets another controller ends the old clip's events there.
TEST_F(AnimatorTest, ControllerSetByAHandlerStopsTheOldClipsEvents) {
  ASSERT_TRUE(animator.SetController(AnimatorController::FromJson(Cursor(kCharacter))));
  animator.SetFloat("Speed", 3.0f);
  animator.Advance(0.05f);
  ASSERT_EQ(animator.CurrentState(), "Run");
  std::vector<std::string> steps;
  animator.AddEventHandler("Footstep", [&](const AnimationEventArgs& a) {
    steps.push_back(a.stringParameter);
    // Replaces the controller while the animator is still going through the old clip's events. The
    // size check limits this to the first footstep.
    if (steps.size() == 1) animator.SetController(AnimatorController::FromJson(Cursor(kCharacter)));
  });
  animator.Advance(0.9f);  // left at 0.25, then right at 0.75 would follow in the same frame
  EXPECT_EQ(steps, std::vector<std::string>{"left"});
  EXPECT_EQ(animator.CurrentState(), "Run");  // the new controller's Idle, left at once on Speed
}

TEST_F(AnimatorTest, ParameterSlotsReadWhatIsSetByName) {
  // Asking for a slot is enough to make the parameter, with its default value.
  const Animator::FloatParameter speed = animator.FloatSlot("Speed");  // before it is ever set
  const Animator::BoolParameter frozen = animator.BoolSlot("Frozen");
  EXPECT_EQ(animator.GetFloat(speed), 0.0f);
  EXPECT_FALSE(animator.GetBool(frozen));
  animator.SetFloat("Speed", 2.5f);
  animator.SetBool("Frozen", true);
  // A slot taken earlier must go on reading the same parameter however many are added after it.
  animator.SetBool("Boosted", false);  // other parameters made later leave the slots alone
  animator.SetFloat("Other", 9.0f);
  EXPECT_EQ(animator.GetFloat(speed), 2.5f);
  EXPECT_TRUE(animator.GetBool(frozen));
  // Asking again for a known name gives the same slot and does not make a second one.
  EXPECT_EQ(animator.FloatSlot("Speed").slot, speed.slot);
  // A float and a bool of one name are two parameters.
  EXPECT_FALSE(animator.GetBool(animator.BoolSlot("Speed")));
}
