// Layout rules as the window turns between portrait and landscape and back: each shape gets its own
// layout, a turn back restores the first one exactly, and taps land where the rule put the widget.
#include "platform/ui/Controls.h"
#include "platform/ui/LayoutRules.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform {
namespace {

using testkit::UiScene;

class LayoutRulesTest : public UiScene {
 protected:
  void Resize(glm::vec2 window) {
    engine.GetInput().SetScreenSize(window);
    canvas->Layout();
  }
  static void ExpectRect(const RectTransform& rect, UiRect expected, const char* what) {
    const UiRect got = rect.CanvasRect();
    EXPECT_NEAR(got.min.x, expected.min.x, 0.05f) << what;
    EXPECT_NEAR(got.min.y, expected.min.y, 0.05f) << what;
    EXPECT_NEAR(got.max.x, expected.max.x, 0.05f) << what;
    EXPECT_NEAR(got.max.y, expected.max.y, 0.05f) << what;
  }
};

TEST_F(LayoutRulesTest, ALandscapeLayoutTakesTurnsWithThePortraitOneAndTapsFollow) {
  // A 200-unit button under the top edge's middle, in landscape at the top-left corner.
  auto& button = Place<Button>("Button", {440, 1700}, {640, 1800});
  RectTransform& rect = button.Rect();
  rect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  rect.SetAnchoredPosition({0, -170});
  RectLayout landscape = rect.Layout();
  landscape.anchorMin = landscape.anchorMax = {0.0f, 1.0f};
  landscape.anchoredPosition = {150, -80};
  rect.SetRule(std::make_shared<LandscapeLayout>(rect.Layout(), landscape));
  int taps = 0;
  button.onClick.Subscribe([&taps] { ++taps; });

  const UiRect portrait{{440, 1700}, {640, 1800}};
  canvas->Layout();
  ExpectRect(rect, portrait, "portrait as built");
  Resize({960, 540});  // canvas 1920 x 1080
  ExpectRect(rect, {{50, 950}, {250, 1050}}, "landscape");
  Tap({150, 1000});
  EXPECT_EQ(taps, 1) << "a tap where the landscape layout put it";
  Tap({540, 1750});
  EXPECT_EQ(taps, 1) << "nothing left at the portrait place";
  Resize({540, 960});
  ExpectRect(rect, portrait, "portrait again");
  Tap({540, 1750});
  EXPECT_EQ(taps, 2);
}

TEST_F(LayoutRulesTest, APortraitColumnStandsCentredAndWholeOnWiderScreens) {
  // A screen filling the canvas with a button in its top-left corner, as a menu is built.
  GameObject& screen = engine.CreateObject("Screen", &Root());
  RectTransform& screenRect = screen.AddComponent<RectTransform>();
  screenRect.Stretch();
  auto column = std::make_shared<PortraitColumn>(1560.0f);
  screenRect.SetRule(column);
  auto& corner = Place<Button>("Corner", {0, 0}, {200, 100}, &screen.GetTransform());
  corner.Rect().SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
  corner.Rect().SetAnchoredPosition({100, -50});
  int taps = 0;
  corner.onClick.Subscribe([&taps] { ++taps; });

  struct Case {
    const char* what;
    glm::vec2 window;
    UiRect screen;  // canvas units
  };
  const Case cases[] = {
      {"a portrait phone: the whole canvas", {540, 960}, {{0, 0}, {1080, 1920}}},
      {"a tall phone", {390, 844}, {{0, 0}, {1080, 2337.23f}}},
      {"square: the reference's full height, centred", {960, 960}, {{420, 0}, {1500, 1920}}},
      // 1080 x 1560 scaled by 1080 / 1560 into a 1920 x 1080 canvas.
      {"16:9", {1280, 720}, {{586.15f, 0}, {1333.85f, 1080}}},
      {"a phone on its side", {844, 390}, {{794.77f, 0}, {1542.46f, 1080}}},
      {"a portrait phone again", {540, 960}, {{0, 0}, {1080, 1920}}},
  };
  for (const Case& c : cases) {
    Resize(c.window);
    ExpectRect(screenRect, c.screen, c.what);
    const UiRect box = corner.Rect().CanvasRect();
    EXPECT_GE(box.min.x, c.screen.min.x - 0.05f) << c.what;
    EXPECT_LE(box.max.y, c.screen.max.y + 0.05f) << c.what;
    const int before = taps;
    Tap(box.Centre());
    EXPECT_EQ(taps, before + 1) << c.what << ": the corner button takes a tap where it shows";
  }
  EXPECT_FLOAT_EQ(screen.GetTransform().LocalScale().x, 1.0f) << "back in portrait the column's scale is gone";

  // A column whose portrait layout keeps 120 units along its bottom for a banner drawn over the whole
  // screen: scaled, it stands above the parent's bottom edge so that its content still clears the banner.
  screenRect.SetRule(std::make_shared<PortraitColumn>(1560.0f, 120.0f));
  Resize({1280, 720});
  // Scale (1080 - 120) / (1560 - 120) = 2/3: 1040 units tall from 40 up, 720 wide.
  ExpectRect(screenRect, {{600, 40}, {1320, 1080}}, "a column clear of the banner");
  EXPECT_NEAR(screenRect.CanvasToLocal({960, 120}).y, -780.0f + 120.0f, 0.05f)
      << "its kept strip ends at the banner's top";
}

TEST_F(LayoutRulesTest, ACardTooTallForTheScreenIsScaledUnderTheTopBandAndOnlyThen) {
  // A 900 x 1100 card 60 units above the middle, kept clear of a 156-unit bar along the top.
  auto& card = Place<Button>("Card", {90, 470}, {990, 1570});
  RectTransform& rect = card.Rect();
  rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect.SetAnchoredPosition({0, 60});
  rect.SetRule(std::make_shared<FitInParent>(40.0f, 156.0f));
  struct Case {
    const char* what;
    glm::vec2 window;
    UiRect card;
  };
  const Case cases[] = {
      {"portrait: as built", {540, 960}, {{90, 470}, {990, 1570}}},
      // 1080 tall: room 1080 - 80 - 156 = 844, scale 844 / 1100, centred 78 below the middle.
      {"landscape", {1280, 720}, {{614.73f, 40}, {1305.27f, 884}}},
      {"portrait again", {540, 960}, {{90, 470}, {990, 1570}}},
  };
  for (const Case& c : cases) {
    Resize(c.window);
    ExpectRect(rect, c.card, c.what);
  }
  EXPECT_FLOAT_EQ(card.GetTransform().LocalScale().x, 1.0f);
}

}  // namespace
}  // namespace platform
