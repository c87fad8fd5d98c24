// The feedback controller: haptic pulses and the settings switch, bonus-time texts, and the gold-income
// animation with each coin's seven-step flight.
#include "feedback/FeedbackFixture.h"

#include "feedback/FeedbackAssembly.h"
#include "feedback/FxController.h"
#include "platform/content/Content.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "ui/HudWidgets.h"

#include <filesystem>
#include <optional>

namespace emberfrost::testing {
namespace {

// Drives an FxController wired by hand and checks what leaves it: haptic presets, played sound
// groups and spawned objects. SetUp builds a canvas with a coin layer and a gold target, hands the
// controller its prefabs and five feedback players, then runs one frame. A test calls the
// controller, moves time on with Advance and reads Presets(), Played() or Coins(). Two tests at
// the end go without this wiring: one leaves the controller bare, the other lets BuildFxController
// assemble it from the content folder.
class FxControllerTest : public FeedbackTest {
 protected:
  FxController* fx = nullptr;
  platform::RectTransform* layer = nullptr;
  platform::RectTransform* target = nullptr;
  int bonusTextsMade = 0;

  void SetUp() override {
    FeedbackTest::SetUp();
    platform::GameObject& canvasObject = engine.CreateObject("Canvas");
    canvasObject.AddComponent<platform::Canvas>();
    platform::GameObject& layerObject = engine.CreateObject("Coins", &canvasObject.GetTransform());
    layer = &layerObject.AddComponent<platform::RectTransform>();
    layer->Stretch();
    platform::GameObject& targetObject = engine.CreateObject("GoldText", &canvasObject.GetTransform());
    target = &targetObject.AddComponent<platform::RectTransform>();
    // Both anchors sit on the same corner, so the anchored position below is an offset from it:
    // 185 to the left and 92 down.
    target->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    target->SetAnchoredPosition({-185.0f, -92.0f});

    platform::GameObject& object = engine.CreateObject("FxController");
    fx = &object.AddComponent<FxController>();
    fx->canvasTransform = layer;
    fx->goldTarget = target;
    // The coin component goes on last, when the rect and image beside it already exist; the flight
    // test expects coin->rect to be set as soon as the prefab is instantiated.
    fx->goldPrefab = [](platform::GameObject& root) {
      root.AddComponent<platform::RectTransform>().sizeDelta = glm::vec2(80.0f);
      root.AddComponent<platform::UiImage>();
      root.AddComponent<FlyingGoldCoin>();
    };
    fx->timeBonusPrefab = [this](platform::GameObject& root) {
      ++bonusTextsMade;
      root.AddComponent<platform::WorldText>();
      root.AddComponent<BonusTimeText>();
    };
    const char* presets[] = {"Success", "Fail", "Light", "Medium", "Hard"};
    // Paired with the preset names by index, so both arrays must keep one order: i = 2 puts the
    // player that records "Light" into hapticLight.
    platform::FeedbackPlayer** slots[] = {&fx->hapticSuccess, &fx->hapticFail, &fx->hapticLight, &fx->hapticMedium,
                                          &fx->hapticHard};
    for (int i = 0; i < 5; ++i) {
      // As children of the controller the players take indices 0 to 4, which is why the bonus-time
      // test finds its text at child 5.
      auto& player = engine.CreateObject(presets[i], &object.GetTransform()).AddComponent<platform::FeedbackPlayer>();
      platform::FeedbackEffect vibration;
      vibration.kind = platform::FeedbackEffect::Kind::Vibration;
      vibration.name = presets[i];
      player.effects.push_back(vibration);
      *slots[i] = &player;
    }
    Frame();
  }

  // Looks at direct children of the layer only and includes coins that are already switched off,
  // so callers test ActiveSelf themselves.
  std::vector<FlyingGoldCoin*> Coins() const {
    std::vector<FlyingGoldCoin*> out;
    for (platform::Transform* child : layer->GetTransform().Children())
      if (auto* coin = child->Object().GetComponent<FlyingGoldCoin>()) out.push_back(coin);
    return out;
  }
  // Sync has to come before the read: the target is placed through its anchors and offset, while
  // the position is taken from its transform.
  glm::vec3 TargetPosition() {
    target->Sync();
    return target->GetTransform().Position();
  }
};

TEST_F(FxControllerTest, EachKindPlaysItsOwnPulseOnce) {
  const struct {
    HapticType type;
    const char* preset;
  } cases[] = {{HapticType::Success, "Success"},
               {HapticType::Fail, "Fail"},
               {HapticType::Light, "Light"},
               {HapticType::Medium, "Medium"},
               {HapticType::Hard, "Hard"}};
  for (const auto& c : cases) {
    // Without clearing, pulses of earlier kinds would pile up and the one-element comparison would
    // fail from the second case on.
    haptics->ClearRecords();
    fx->PlayHaptic(c.type);
    EXPECT_EQ(Presets(), std::vector<std::string>{c.preset}) << c.preset;
  }
}

TEST_F(FxControllerTest, HapticsSwitchedOffSilenceEveryKind) {
  settings->EnableHaptic(false);
  for (int type = 0; type <= 4; ++type) fx->PlayHaptic(static_cast<HapticType>(type));
  EXPECT_TRUE(haptics->Records().empty());
  // Switching back on also shows that the five silenced calls were dropped rather than queued:
  // only the new Light pulse is recorded.
  settings->EnableHaptic(true);
  fx->PlayHaptic(HapticType::Light);
  EXPECT_EQ(Presets(), std::vector<std::string>{"Light"});
}

TEST_F(FxControllerTest, KindsOutsideTheFiveDoNothing) {
  // 5 is the first value past the last kind, and -1 covers the side below zero.
  for (int type : {5, 6, 100, -1}) fx->PlayHaptic(static_cast<HapticType>(type));
  EXPECT_TRUE(haptics->Records().empty());
}

TEST_F(FxControllerTest, BonusTimeTextAppearsAtThePositionUnderTheControllerAndHidesItself) {
  fx->ShowBonusTime({3.0f, 0.0f, -2.0f}, 2);
  ASSERT_EQ(bonusTextsMade, 1);
  ASSERT_EQ(fx->GetTransform().ChildCount(), 6u);  // the five feedback players and the text
  platform::GameObject& text = fx->GetTransform().Child(5)->Object();
  EXPECT_EQ(text.GetTransform().Position(), glm::vec3(3.0f, 0.0f, -2.0f));
  EXPECT_EQ(text.GetComponent<platform::WorldText>()->GetText(), "+2s!");
  EXPECT_TRUE(text.ActiveInHierarchy());
  Advance(BonusTimeText::kShowTime + 0.05);
  EXPECT_FALSE(text.ActiveInHierarchy());
  EXPECT_FALSE(text.IsDestroyed());  // kept until the scene goes
}

TEST_F(FxControllerTest, GoldIncomeWithoutCallbackPlaysSoundPulseAndFiftyCoins) {
  fx->AnimateGoldIncome(nullptr);
  EXPECT_EQ(recorder->PlayedGroups().front(), "trailunlock");
  EXPECT_EQ(Presets(), std::vector<std::string>{"Success"});
  const std::vector<FlyingGoldCoin*> coins = Coins();
  ASSERT_EQ(coins.size(), 50u);
  for (FlyingGoldCoin* coin : coins) EXPECT_EQ(coin->GetTransform().LocalScale(), glm::vec3(0.0f));  // invisible
  Advance(3.0);  // past the 2 s and every flight: nothing to call, nothing goes wrong
  EXPECT_EQ(Played("coin"), 50);
  for (FlyingGoldCoin* coin : Coins()) EXPECT_FALSE(coin->Object().ActiveSelf());
}

TEST_F(FxControllerTest, GoldIncomeCallsBackAfterTwoSecondsWhileLateCoinsStillFly) {
  int calls = 0;
  fx->AnimateGoldIncome([&calls] { ++calls; });
  Advance(FxController::kGoldIncomeDuration - 0.02);
  EXPECT_EQ(calls, 0);
  // The two steps bracket the callback time: none at 1.98 s, exactly one at 2.02 s.
  Advance(0.04);
  EXPECT_EQ(calls, 1);
  int flying = 0;
  for (FlyingGoldCoin* coin : Coins()) flying += coin->Object().ActiveSelf() ? 1 : 0;
  EXPECT_GT(flying, 0);  // flights last 1.8 to 2.6 s
  EXPECT_LT(Played("coin"), 50);
  // Ends at 3.02 s, past the longest flight. With the draws listed in the flight test that is 0.35
  // wait + 0.15 pop + 0.3 hold + 0.5 drop + 1.2 fly + 0.1 vanish = 2.6 s.
  Advance(1.0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Played("coin"), 50);
}

// One coin's flight, step by step, against the draws it takes (same seed, same order).
TEST_F(FxControllerTest, ACoinFlightFollowsItsSevenSteps) {
  // The engine's generator runs on between rounds, so each round checks the timing with fresh
  // draws.
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE(run);
    platform::GameObject& object = engine.Instantiate(fx->goldPrefab, &layer->GetTransform(), "Gold");
    auto* coin = object.GetComponent<FlyingGoldCoin>();
    ASSERT_NE(coin->rect, nullptr);
    // A copy, so drawing from it leaves the engine's generator where it is. It must be taken after
    // Instantiate and before Fly, and the Range calls below must keep the order in which Fly
    // draws; one swapped pair would shift the expected values.
    platform::Random expected = engine.GetRandom();
    const float x0 = expected.Range(-300.0f, 300.0f), y0 = expected.Range(-300.0f, 300.0f);
    const float wait = expected.Range(0.0f, 0.35f), hold = expected.Range(0.15f, 0.3f);
    const float dx = expected.Range(-100.0f, 100.0f), dy = expected.Range(-100.0f, -50.0f);
    const float fly = expected.Range(0.9f, 1.2f);
    const glm::vec3 goal = TargetPosition();
    // Earlier rounds have already played coin sounds, so this round is measured against a
    // baseline.
    const int coinSounds = Played("coin");

    coin->Fly({goal.x, goal.y});
    const glm::vec2 start = coin->rect->AnchoredPosition();
    EXPECT_EQ(start, glm::vec2(x0, y0));
    EXPECT_LE(std::abs(start.x), 300.0f);
    EXPECT_LE(std::abs(start.y), 300.0f);

    // A wait shorter than 5 ms would make the step negative, hence the floor at zero.
    Advance(wait - 0.005 > 0.0 ? wait - 0.005 : 0.0);
    EXPECT_EQ(coin->GetTransform().LocalScale(), glm::vec3(0.0f));  // still waiting, unseen
    Advance(0.005 + 0.15 + 0.01);
    EXPECT_NEAR(coin->GetTransform().LocalScale().x, 1.0f, 1e-4f);  // popped in
    // Stops 2 ms before the drop ends, which the 0.05 tolerance absorbs. With wait 0.2 and hold
    // 0.25 the three steps are 0.195, 0.165 and 0.738, so the check falls at 1.098 s of a drop
    // ending at 1.1 s.
    Advance(hold - 0.01 + 0.5 - 0.002);
    const glm::vec2 dropped = coin->rect->AnchoredPosition();
    EXPECT_NEAR(dropped.x, x0 + dx, 0.05f);
    EXPECT_NEAR(dropped.y, y0 + dy, 0.05f);
    EXPECT_GE(y0 - dropped.y, 50.0f - 0.05f);
    EXPECT_LE(y0 - dropped.y, 100.0f + 0.05f);
    EXPECT_LE(std::abs(dropped.x - x0), 100.0f + 0.05f);

    // Finishes the drop, flies, and goes 2 ms beyond; the coin is then on the target but still
    // active, because its last 0.1 s has only begun.
    Advance(0.002 + fly + 0.002);
    const glm::vec3 landed = coin->GetTransform().Position();
    EXPECT_FLOAT_EQ(landed.x, goal.x);
    EXPECT_FLOAT_EQ(landed.y, goal.y);
    EXPECT_EQ(landed.z, 0.0f);
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_EQ(Played("coin"), coinSounds);  // no sound before it vanishes

    Advance(0.1);
    EXPECT_FALSE(object.ActiveSelf());
    EXPECT_FALSE(object.IsDestroyed());
    EXPECT_EQ(Played("coin"), coinSounds + 1);
    Advance(1.0);
    EXPECT_EQ(Played("coin"), coinSounds + 1);
  }
}

TEST_F(FeedbackTest, AControllerMissingItsContentLeavesThatPartOutWithOneLineEach) {
  auto& fx = engine.CreateObject("Bare").AddComponent<FxController>();
  platform::LogCapture log;
  int calls = 0;
  // Three passes tell one report per missing part from one per call: the latter would give nine
  // errors.
  for (int i = 0; i < 3; ++i) {
    fx.ShowBonusTime({0, 0, 0}, 2);
    fx.PlayHaptic(HapticType::Hard);
    fx.AnimateGoldIncome([&calls] { ++calls; });
  }
  EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 3);  // text, pulse, coins: once each
  Advance(2.1);
  EXPECT_EQ(calls, 3);  // the flow behind it still goes on
  EXPECT_EQ(Played("trailunlock"), 3);
}

TEST(FeedbackAssembly, TheGameContentBuildsAControllerWhoseCoinsFlyOverEverything) {
  platform::Engine engine;
  auto& content =
      engine.AddService(std::make_unique<platform::Content>(std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content"));
  auto& haptics = engine.AddService(std::make_unique<platform::Haptics>(engine));
  engine.AddSystem(&haptics);
  platform::GameObject& canvas = engine.CreateObject("Screens");
  canvas.AddComponent<platform::Canvas>();
  engine.CreateObject("Panels", &canvas.GetTransform()).AddComponent<platform::RectTransform>();
  auto& gold = engine.CreateObject("GoldText", &canvas.GetTransform()).AddComponent<platform::RectTransform>();
  FxController& fx = BuildFxController(engine, content, canvas.GetTransform(), gold);
  EXPECT_EQ(&fx.canvasTransform->GetTransform(), canvas.GetTransform().Children().back());
  fx.AnimateGoldIncome(nullptr);
  EXPECT_EQ(fx.canvasTransform->GetTransform().ChildCount(), 50u);
  ASSERT_EQ(haptics.Records().size(), 1u);
  EXPECT_EQ(haptics.Records()[0].preset, "Success");
  fx.ShowBonusTime({1.0f, 0.0f, 1.0f}, 3);
  auto* text = engine.FindObjectOfType<BonusTimeText>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text->GetText(), "+3s!");
}

}  // namespace
}  // namespace emberfrost::testing
