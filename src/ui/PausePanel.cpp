#include "ui/PausePanel.h"

#include "core/GameSettings.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiSystem.h"
#include "ui/SettingsToggles.h"

namespace emberfrost {

void PausePanel::Awake() {
  const auto guard = LifeToken();
  ListenToSettingsToggles(soundToggle, hapticToggle, guard);
  if (resumeButton) resumeButton->onClick.Subscribe([this] { Resume(); }, guard);
  if (restartButton) restartButton->onClick.Subscribe([this] { onRestart.Raise(); }, guard);
  if (menuButton) menuButton->onClick.Subscribe([this] { onMenu.Raise(); }, guard);
}

bool PausePanel::IsOpen() const { return Object().ActiveInHierarchy(); }

void PausePanel::Open() {
  if (IsOpen()) return;
  // The switches show the settings as they are now; loading them does not write them back.
  if (const GameSettings* settings = GetEngine().GetService<GameSettings>()) {
    if (soundToggle) soundToggle->SetIsOnWithoutNotify(settings->isSoundOn());
    if (hapticToggle) hapticToggle->SetIsOnWithoutNotify(settings->isHapticOn());
  }
  platform::Engine& engine = GetEngine();
  if (!holding_) {
    heldTimeScale_ = engine.GetTime().timeScale;
    holding_ = true;
  }
  engine.SetTimeScale(0.0f);
  Object().SetActive(true);
}

void PausePanel::Resume() {
  Object().SetActive(false);
  if (!holding_) return;
  holding_ = false;
  GetEngine().SetTimeScale(heldTimeScale_);
}

void PausePanel::OnDestroy() {
  // A scene load with the overlay open must not leave the next level frozen.
  if (holding_) GetEngine().SetTimeScale(heldTimeScale_);
  holding_ = false;
}

bool PauseKeys::InPlay() const { return gamePanel && gamePanel->ActiveInHierarchy(); }

void PauseKeys::OnApplicationPause(bool paused) {
  // Only the host's hold is the player leaving; a full-screen advertisement pauses the game by itself.
  if (!paused || !pausePanel || !GetEngine().IsPauseHeld(platform::PauseHold::Host)) return;
  if (InPlay()) pausePanel->Open();
}

void PauseKeys::Update() {
  if (!pausePanel) return;
  const platform::Input& input = GetEngine().GetInput();
  using platform::Key;
  const bool back = input.WasKeyPressed(Key::Escape) || input.WasKeyPressed(Key::PadB);
  const bool start = input.WasKeyPressed(Key::PadStart);
  if (!back && !start) return;
  platform::UiSystem& ui = platform::UiSystem::Of(GetEngine());
  if (ui.TypingThisFrame() || ui.FocusedField()) return;  // Escape ended the edit of a field
  if (pausePanel->IsOpen()) {
    // Escape and B went to the resume button already (it backs out); Start resumes here.
    if (start && !ui.BackTakenThisFrame()) pausePanel->Resume();
    return;
  }
  if (ui.BackTakenThisFrame()) return;  // a close or decline button took it
  if (InPlay()) pausePanel->Open();
}

}  // namespace emberfrost
