// The gameplay scene's screens on screens of other shapes than the portrait phone they were drawn for:
// a taller phone, the same phone on its side, a 16:9 desktop window, a square one and the widest the
// game fills. On each the play view is the whole screen, and the HUD in play, the menu and the panels
// show whole, apart from each other and at sizes a thumb can press.
#include "app/SavingNotice.h"
#include "platform/anim/Animator.h"
#include "platform/ui/GameViewport.h"
#include "platform/ui/LayoutRules.h"
#include "ui/LanguagePanel.h"
#include "ui/PausePanel.h"
#include "ui/Toast.h"

#include "ScreensFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace emberfrost::testing {
namespace {

struct Shape {
  const char* name;
  glm::vec2 window;  // [px]
};

const Shape kShapes[] = {
    {"PortraitPhone", {390, 844}}, {"PortraitGallery", {540, 960}}, {"LandscapePhone", {844, 390}},
    {"Desktop16by9", {1280, 720}}, {"Square", {800, 800}},          {"Widest", {2400, 1000}},
};

using Box = std::pair<std::string, platform::UiRect>;

// The first object named `name` under `object` (depth first), or none.
platform::GameObject* Descendant(platform::GameObject& object, const std::string& name) {
  for (platform::Transform* child : object.GetTransform().Children()) {
    if (child->Object().Name() == name) return &child->Object();
    if (platform::GameObject* found = Descendant(child->Object(), name)) return found;
  }
  return nullptr;
}

platform::UiRect CanvasRectOf(platform::GameObject* object) {
  return object ? object->GetComponent<platform::RectTransform>()->CanvasRect() : platform::UiRect{};
}

bool Overlap(const platform::UiRect& a, const platform::UiRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class ScreenShapesTest : public ScreensTest, public ::testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    engine.GetInput().SetScreenSize(GetParam().window);
  }
  glm::vec2 CanvasSize() const { return screens.canvas->Size(); }

  platform::UiRect RectOf(const std::string& name) {
    platform::GameObject* object = engine.FindByName(name);
    EXPECT_NE(object, nullptr) << name;
    if (!object) return {};
    return object->GetComponent<platform::RectTransform>()->CanvasRect();
  }
  Box Named(const std::string& name) { return {name, RectOf(name)}; }

  // Every box lies on the screen, and no two of them overlap.
  void ExpectWholeAndApart(const std::vector<Box>& boxes, const char* what) {
    const glm::vec2 size = CanvasSize();
    constexpr float kSlack = 0.5f;
    for (const auto& [name, r] : boxes) {
      EXPECT_TRUE(r.min.x >= -kSlack && r.min.y >= -kSlack && r.max.x <= size.x + kSlack && r.max.y <= size.y + kSlack)
          << what << ": " << name << " from (" << r.min.x << ", " << r.min.y << ") to (" << r.max.x << ", " << r.max.y
          << ") leaves the " << size.x << " x " << size.y << " screen";
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(Overlap(boxes[i].second, boxes[j].second))
            << what << ": " << boxes[i].first << " overlaps " << boxes[j].first;
  }
  // The bars that stay up over every screen: the top bar's plates and the advertisement banner's strip;
  // and, on a landscape screen, the line saying the profile is not saved, once put up (the test's store is
  // in memory: it shows). On a portrait one the line keeps its place between the counter and the title,
  // where its pill's edge touches the title's box and the frozen badge's halo (not their drawings).
  std::vector<Box> Bars() {
    std::vector<Box> bars = {Named("LevelPlate"),
                             Named("UITimer"),
                             Named("GoldPlate"),
                             {"the banner strip", {glm::vec2(0.0f), glm::vec2(CanvasSize().x, kHudBottomBand)}}};
    if (notice_ && platform::IsLandscape(CanvasSize())) {
      EXPECT_TRUE(notice_->band->ActiveInHierarchy()) << "the notice line shows";
      bars.emplace_back("the notice line", CanvasRectOf(notice_->band));
    }
    return bars;
  }
  void ShowSavingNotice() {
    notice_ = app::InstallSavingNotice(engine);
    ASSERT_NE(notice_, nullptr);
  }
  std::vector<Box> TopBar() { return {Named("LevelPlate"), Named("UITimer"), Named("GoldPlate")}; }

 private:
  app::SavingNotice* notice_ = nullptr;
};

TEST_P(ScreenShapesTest, ThePlayViewIsTheWholeScreenAndTheHudReadsAtAPhonesSize) {
  const glm::vec2 window = GetParam().window;
  EXPECT_EQ(platform::FitGameViewport(window), (platform::GameViewport{{0, 0}, window})) << "no bars";
  // Window pixels per canvas unit: a screen held either way up shows the interface at one size.
  engine.GetInput().SetScreenSize({window.y, window.x});
  const float turned = screens.canvas->Scale();
  engine.GetInput().SetScreenSize(window);
  const float scale = screens.canvas->Scale();
  EXPECT_NEAR(scale, turned, 1e-4f) << "turned on its side";
  SetUpLevel(5);
  ui->ShowGamePanel();
  ui->gamePanel->Object().SetActive(true);  // as the match controller shows it when play starts
  Frames(2);
  const platform::UiRect pause = RectOf("PauseButton");
  EXPECT_GE(pause.Size().x * scale, 36.0f) << "the pause button is a thumb's size";
  EXPECT_GE(ui->uiTimer->text->fontSize * scale, 24.0f) << "the timer's digits read at arm's length";
}

TEST_P(ScreenShapesTest, TheHudInPlayShowsWholeAndApartWithAnyNumberOfCandles) {
  ShowSavingNotice();
  SetUpLevel(5);
  ui->ShowGamePanel();
  ui->gamePanel->Object().SetActive(true);  // as the match controller shows it when play starts
  ui->ShowCountdownPanel();
  Toast::Show(engine, "Not enough gold");
  GamePanel& panel = *ui->gamePanel;
  const bool landscape = platform::IsLandscape(CanvasSize());
  for (bool tutorial : {false, true}) {
    CandleCounter* counter = tutorial ? panel.candleCounterTutorial : panel.candleCounter;
    panel.candleCounter->Object().SetActive(!tutorial);
    panel.candleCounterTutorial->Object().SetActive(tutorial);
    // The tutorial's larger counter serves the tutorial levels, which light at most three candles.
    for (int candles : tutorial ? std::vector<int>{1, 3} : std::vector<int>{1, 5, 8, kMaxCandlesPerLevel}) {
      panel.SetCandleTotal(candles);
      Frames(2);
      screens.canvas->Layout();
      const std::string what = std::string(tutorial ? "tutorial, " : "") + std::to_string(candles) + " candles";
      std::vector<Box> boxes = Bars();
      boxes.push_back(Named("PauseButton"));
      platform::UiRect row{glm::vec2(1e9f), glm::vec2(-1e9f)};
      for (platform::Animator* step : counter->candleSteps) {
        if (!step->Object().ActiveInHierarchy()) continue;
        const platform::UiRect r = step->Object().GetComponent<platform::RectTransform>()->CanvasRect();
        row = {glm::min(row.min, r.min), glm::max(row.max, r.max)};
      }
      boxes.emplace_back("the candle counter's row", row);
      boxes.push_back(Named("JoystickTutorial"));
      // The frozen countdown: its halo and the caption under it.
      platform::GameObject& frozen = ui->countdownPanel->Object();
      ASSERT_NE(Descendant(frozen, "Halo"), nullptr);
      ASSERT_NE(Descendant(frozen, "Caption"), nullptr);
      const platform::UiRect halo = CanvasRectOf(Descendant(frozen, "Halo"));
      const platform::UiRect caption = CanvasRectOf(Descendant(frozen, "Caption"));
      boxes.emplace_back("the frozen countdown",
                         platform::UiRect{glm::min(halo.min, caption.min), glm::max(halo.max, caption.max)});
      ASSERT_NE(Descendant(Toast::Find(engine)->Object(), "Pill"), nullptr);
      boxes.emplace_back("the toast", CanvasRectOf(Descendant(Toast::Find(engine)->Object(), "Pill")));
      ExpectWholeAndApart(boxes, what.c_str());
      // The follow camera keeps the arena below the band the top of the HUD covers in play.
      const float band = landscape ? kHudPlayTopBandLandscape : kHudPlayTopBand;
      EXPECT_LE(CanvasSize().y - row.min.y, band) << what << ": the counter hangs below the camera's band";
      for (const Box& plate : TopBar()) EXPECT_LE(CanvasSize().y - plate.second.min.y, band) << what;
    }
  }
}

TEST_P(ScreenShapesTest, TheMenuShowsWholeAndApartFromTheBars) {
  ShowSavingNotice();
  SetUpLevel(5);
  ui->menuPanel->Show();
  Frames(2);
  ui->shopButton->Object().SetActive(true);  // as a scene with the shop keeps it (this one has none)
  screens.canvas->Layout();
  std::vector<Box> boxes = Bars();
  for (const char* name : {"ShopButton", "QuitButton", "Title", "IceButton", "FireButton", "StartWithBoostButton",
                           "SoundToggleGroup", "HapticToggleGroup", "LanguageGroup"}) {
    platform::GameObject* object = engine.FindByName(name);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_TRUE(object->ActiveInHierarchy()) << name << " shows on the menu";
    boxes.push_back(Named(name));
  }
  ExpectWholeAndApart(boxes, "the menu");
}

TEST_P(ScreenShapesTest, PanelsShowWholeBetweenTheBars) {
  SetUpLevel(5);
  ui->ShowGamePanel();
  ui->gamePanel->Object().SetActive(true);  // as the match controller shows it when play starts
  struct Panel {
    const char* what;
    std::function<void()> open;
    platform::Component* panel;
  };
  const Panel panels[] = {
      {"the pause panel", [this] { screens.pause->Open(); }, screens.pause},
      {"the language list", [this] { screens.languages->Open(); }, screens.languages},
      {"the fail panel", [this] { ui->ShowFailPanel([] {}, [] {}); }, ui->failPanel},
  };
  for (const Panel& p : panels) {
    p.open();
    Frames(2);
    screens.canvas->Layout();
    ASSERT_TRUE(Shown(p.panel)) << p.what;
    platform::GameObject* card = Descendant(p.panel->Object(), "Card");
    ASSERT_NE(card, nullptr) << p.what;
    std::vector<Box> boxes = Bars();
    boxes.emplace_back(p.what, CanvasRectOf(card));
    ExpectWholeAndApart(boxes, p.what);
    p.panel->Object().SetActive(false);
  }
}

// A screen turned from portrait to landscape and back lays the HUD out as it was at the start.
TEST_P(ScreenShapesTest, TurningTheScreenBackRestoresItsLayout) {
  SetUpLevel(5);
  ui->ShowGamePanel();
  ui->gamePanel->Object().SetActive(true);  // as the match controller shows it when play starts
  ui->ShowCountdownPanel();
  Frames(2);
  screens.canvas->Layout();
  std::vector<Box> before = TopBar();
  for (const char* name : {"CandleCounter", "CountdownPanel", "PauseButton"}) before.push_back(Named(name));
  const glm::vec2 window = GetParam().window;
  engine.GetInput().SetScreenSize({window.y, window.x});
  Frames(2);
  engine.GetInput().SetScreenSize(window);
  Frames(2);
  screens.canvas->Layout();
  for (const Box& b : before) {
    const platform::UiRect now = RectOf(b.first);
    EXPECT_NEAR(now.min.x, b.second.min.x, 0.01f) << b.first;
    EXPECT_NEAR(now.min.y, b.second.min.y, 0.01f) << b.first;
    EXPECT_NEAR(now.max.x, b.second.max.x, 0.01f) << b.first;
    EXPECT_NEAR(now.max.y, b.second.max.y, 0.01f) << b.first;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapesTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace emberfrost::testing
