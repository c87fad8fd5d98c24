#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiTweens.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

using Widgets = testkit::UiScene;

TEST_F(Widgets, ASwitchSetWithoutNotifyRaisesNothingAndATapFlipsIt) {
  Toggle& sound = Place<Toggle>("Sound", {100, 100}, {300, 200});
  std::vector<bool> changes;
  sound.onValueChanged.Subscribe([&](bool on) { changes.push_back(on); });

  sound.SetIsOnWithoutNotify(true);  // loading the stored setting
  EXPECT_TRUE(sound.IsOn());
  EXPECT_TRUE(changes.empty());
  sound.SetIsOn(true);  // no change, no event
  EXPECT_TRUE(changes.empty());
  Tap({200, 150});
  EXPECT_FALSE(sound.IsOn());
  // The tap left the switch off, so this is a real change and adds the true after the tap's false.
  sound.SetIsOn(true);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
  // A switch that is not interactable ignores the tap and keeps its state.
  sound.interactable = false;
  Tap({200, 150});
  EXPECT_TRUE(sound.IsOn());
}

TEST_F(Widgets, DropdownOptionsAndSelectedIndex) {
  Dropdown& levels = Place<Dropdown>("Levels", {100, 1500}, {600, 1580});
  std::vector<int> changes;
  levels.onValueChanged.Subscribe([&](int v) { changes.push_back(v); });

  EXPECT_EQ(levels.CaptionText(), "");
  levels.AddOptions({"level 1", "level 2"});
  levels.AddOption("level 3");
  EXPECT_EQ(levels.Options().size(), 3u);
  EXPECT_EQ(levels.Value(), 0);
  levels.SetValue(2);
  EXPECT_EQ(levels.CaptionText(), "level 3");
  levels.SetValue(7);  // clamped to the last option: no change
  // Clamps to index 0, which differs from the kept 2, so this is the second and last reported
  // change.
  levels.SetValue(-3);
  EXPECT_EQ(levels.Value(), 0);
  levels.SetValueWithoutNotify(1);
  EXPECT_EQ(changes, (std::vector<int>{2, 0}));

  levels.ClearOptions();
  EXPECT_TRUE(levels.Options().empty());
  EXPECT_EQ(levels.Value(), 0);
  EXPECT_EQ(levels.CaptionText(), "");
}

TEST_F(Widgets, DropdownOpensOnATapAndATapOnAnOptionSelectsIt) {
  Dropdown& levels = Place<Dropdown>("Levels", {100, 1500}, {600, 1580});
  Button& behind = Place<Button>("Behind", {100, 1000}, {600, 1500});  // under the open list
  int behindClicks = 0;
  behind.onClick.Subscribe([&] { ++behindClicks; });
  for (int i = 1; i <= 11; ++i) levels.AddOption("level " + std::to_string(i));
  int changed = -1;
  levels.onValueChanged.Subscribe([&](int v) { changed = v; });

  Tap({350, 1540});
  ASSERT_TRUE(levels.IsExpanded());
  EXPECT_EQ(levels.VisibleItemCount(), 8);
  // The item rectangle is in canvas units, the same space Tap takes, so its centre can be tapped
  // directly.
  const UiRect third = levels.ItemRect(2);
  Tap(third.Centre());  // over the button behind: the open list comes first
  EXPECT_FALSE(levels.IsExpanded());
  EXPECT_EQ(levels.Value(), 2);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(behindClicks, 0);

  Tap({350, 1540});
  ASSERT_TRUE(levels.IsExpanded());
  Tap({1000, 200});  // beside the list: closes it, selects nothing
  EXPECT_FALSE(levels.IsExpanded());
  EXPECT_EQ(levels.Value(), 2);
  // This point lies inside the button's 1000 to 1500 span, where the open list had taken the tap
  // before.
  Tap({350, 1200});  // closed again: the button takes taps
  EXPECT_EQ(behindClicks, 1);
}

TEST_F(Widgets, FillAmountIsClampedToZeroToOne) {
  UiImage& fill = Place<UiImage>("Fill", {0, 0}, {100, 100});
  fill.type = ImageType::Filled;
  const std::pair<float, float> cases[] = {{0.5f, 0.5f},
                                           {-0.2f, 0.0f},
                                           {1.7f, 1.0f},
                                           {1.0f, 1.0f},
                                           {0.0f, 0.0f},
                                           {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           {std::numeric_limits<float>::infinity(), 1.0f}};
  for (const auto& [given, kept] : cases) {
    fill.SetFillAmount(given);
    EXPECT_EQ(fill.FillAmount(), kept) << given;
  }
}

TEST_F(Widgets, FillTweenGoesFromTheCurrentValueAndStopsAtOne) {
  UiImage& fill = Place<UiImage>("Fill", {0, 0}, {100, 100});
  fill.SetFillAmount(1.0f / 3.0f);
  TweenFillAmount(engine.Tweens(), fill, 1.5f, 0.75f)->SetEase(Ease::Linear);
  // One frame is 1/60 s of 0.75 s, about 2% of the way, so the amount is still below 0.4.
  Frame();
  EXPECT_GE(fill.FillAmount(), 1.0f / 3.0f);  // from where it was, not from 0
  EXPECT_LT(fill.FillAmount(), 0.4f);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(fill.FillAmount(), 1.0f);
}

TEST_F(Widgets, AnchoredPositionAndScaleTweensMoveTheWidget) {
  UiImage& coin = Place<UiImage>("Coin", {0, 0}, {80, 80});
  coin.Rect().SetAnchoredPosition({100, 100});
  TweenAnchoredPosition(engine.Tweens(), coin.Rect(), {300, 50}, 0.5f);
  TweenScale(engine.Tweens(), coin, {0, 0, 0}, 0.1f);
  // 40 frames are about 0.67 s, longer than both tweens.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_NEAR(coin.Rect().AnchoredPosition().x, 300.0f, 1e-3f);
  EXPECT_NEAR(coin.Rect().CanvasPosition().y, 50.0f, 1e-3f);
  EXPECT_EQ(coin.GetTransform().LocalScale(), glm::vec3(0.0f));
  engine.Destroy(coin.Object());
  TweenFillAmount(engine.Tweens(), coin, 0.0f, 1.0f);  // linked to a destroyed image: dropped
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(Widgets, InputFieldTakesTheKeyboardOnATapAndEndsTheEditElsewhere) {
  InputField& speed = Place<InputField>("Speed", {100, 100}, {500, 180});
  Place<Panel>("Elsewhere", {600, 600}, {900, 900});
  speed.contentType = ContentType::DecimalNumber;
  speed.SetTextWithoutNotify("7.0");
  std::vector<std::string> edits, ends;
  speed.onValueChanged.Subscribe([&](const std::string& t) { edits.push_back(t); });
  speed.onEndEdit.Subscribe([&](const std::string& t) { ends.push_back(t); });

  Input& input = engine.GetInput();
  input.BeginFrame();
  input.PushText("5");
  engine.Frame(testkit::kFrame);
  EXPECT_EQ(speed.GetText(), "7.0");  // no focus, no typing

  Tap({300, 140});
  ASSERT_TRUE(speed.IsFocused());
  input.BeginFrame();
  input.SetKey(Key::Backspace, true);
  engine.Frame(testkit::kFrame);
  // Released before the next input frame, so that the following text is not mixed with a held
  // Backspace.
  input.SetKey(Key::Backspace, false);
  input.BeginFrame();
  input.PushText("5a.,3");  // letters and a second separator are refused
  engine.Frame(testkit::kFrame);
  EXPECT_EQ(speed.GetText(), "7.53");
  // One event per frame of input, not per character: "5" and "3" arrive together.
  EXPECT_EQ(edits, (std::vector<std::string>{"7.", "7.53"}));
  EXPECT_TRUE(ends.empty());

  Tap({700, 700});
  EXPECT_FALSE(speed.IsFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"7.53"});
}

TEST_F(Widgets, InputFieldEndsTheEditOnEnterAndWhenHidden) {
  InputField& name = Place<InputField>("Name", {100, 100}, {500, 180});
  name.characterLimit = 4;
  int ends = 0;
  name.onEndEdit.Subscribe([&](const std::string&) { ++ends; });
  name.Focus();
  name.Type(
      "ab\xC3\xA9"
      "cd");  // é is one character of two bytes
  EXPECT_EQ(name.GetText(),
            "ab\xC3\xA9"
            "c");
  name.Backspace();
  name.Backspace();
  EXPECT_EQ(name.GetText(), "ab");
  Input& input = engine.GetInput();
  input.BeginFrame();
  input.SetKey(Key::Enter, true);
  engine.Frame(testkit::kFrame);
  input.SetKey(Key::Enter, false);
  EXPECT_FALSE(name.IsFocused());
  name.Focus();
  name.Object().SetActive(false);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(UiSystem::Of(engine).FocusedField(), nullptr);
}

}  // namespace
}  // namespace platform
