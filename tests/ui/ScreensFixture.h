#pragma once
// The gameplay scene's screens as the game lays them out, on a bare engine with a 540 x 960 window
// (one window pixel is two canvas units), the settings component on an in-memory store, and helpers to
// tap widgets through the real pointer routing.
#include "core/GameData.h"
#include "core/GameSettings.h"
#include "core/LevelRules.h"
#include "match/TimerHelper.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "ui/GamePanel.h"
#include "ui/GameScreens.h"
#include "ui/HudWidgets.h"
#include "ui/MenuPanel.h"
#include "ui/ResultPanels.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

#include <string>

namespace emberfrost::testing {

inline constexpr double kFrame = 1.0 / 60.0;

class ScreensTest : public ::testing::Test {
 protected:
  platform::Engine engine;
  platform::PrefsStore* store = nullptr;
  GameSettings* settings = nullptr;
  GameData data;
  GameScreens screens;
  UIController* ui = nullptr;

  void SetUp() override {
    engine.GetInput().SetScreenSize({540.0f, 960.0f});
    store = &engine.AddService(platform::PrefsStore::InMemory());
    BeforeSettings(*store);
    settings = &engine.CreateObject("Settings").AddComponent<GameSettings>();
    screens = BuildGameScreens(engine);
    ui = screens.ui;
  }
  // Lets a test write stored values before the settings component reads them.
  virtual void BeforeSettings(platform::PrefsStore& /*store*/) {}

  void Frame() {
    engine.GetInput().BeginFrame();
    engine.Frame(kFrame);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void RunSeconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

  // The set-up calls of a regular level, as the match controller makes them.
  void SetUpLevel(int level, bool bonus = false, bool tutorial = false) {
    ui->Initialize(data, bonus, tutorial);
    if (bonus) ui->SetForBonusLevel();
    if (tutorial) ui->SetForTutorial(LevelRules::Make(level, data, 10));
    ui->SetLevel(level);
    ui->SetTimer(timer());
    ui->SetGold(0);
  }
  TimerHelper& timer() {
    if (!timer_) timer_ = &engine.CreateObject("Timer").AddComponent<TimerHelper>();
    return *timer_;
  }

  // A tap (press and release on consecutive frames) at the centre of a widget.
  void Tap(platform::Component& widget) {
    platform::Canvas& canvas = *screens.canvas;
    canvas.Layout();
    const auto* rect = widget.Object().GetComponent<platform::RectTransform>();
    ASSERT_NE(rect, nullptr);
    const glm::vec2 at = canvas.CanvasToWindow(rect->CanvasRect().Centre());
    for (auto kind : {platform::PointerEvent::Kind::Press, platform::PointerEvent::Kind::Release}) {
      platform::Input& input = engine.GetInput();
      input.BeginFrame();
      input.PushPointer({kind, at, 0});
      engine.Frame(kFrame);
    }
  }
  void PressKey(platform::Key key) {
    platform::Input& input = engine.GetInput();
    input.BeginFrame();
    input.SetKey(key, true);
    engine.Frame(kFrame);
    input.BeginFrame();
    input.SetKey(key, false);
    engine.Frame(kFrame);
  }

  static bool Shown(const platform::Component* c) { return c && c->Object().ActiveInHierarchy(); }
  static bool Shown(const platform::GameObject* o) { return o && o->ActiveInHierarchy(); }

 private:
  TimerHelper* timer_ = nullptr;
};

}  // namespace emberfrost::testing
