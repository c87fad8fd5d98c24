#include "ui/MenuPanel.h"
#include "platform/text/StringTable.h"

#include "core/GameSettings.h"
#include "core/LevelRules.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiSystem.h"
#include "ui/SettingsToggles.h"
#include "platform/ui/UiTweens.h"

namespace emberfrost {

void MenuPanel::Start() {
  GameSettings* settings = GetEngine().GetService<GameSettings>();
  if (!settings) {
    platform::LogWarn("MenuPanel: there is no settings component; the sound and haptics switches do nothing");
    return;
  }
  // Load first, listen after: showing the stored values must not store them again.
  if (soundToggle) soundToggle->SetIsOn(settings->isSoundOn());
  if (hapticToggle) hapticToggle->SetIsOn(settings->isHapticOn());
  const auto guard = LifeToken();
  ListenToSettingsToggles(soundToggle, hapticToggle, guard);
}

// Shortcuts: 1 for ice, 2 for fire (either for the bonus button). The arrows, Tab and Enter move and
// press the focus like on every screen. A digit typed into a text field is the field's, and a button
// under another panel (the developer panel, the shop) is out of reach as it is for a tap.
void MenuPanel::Update() {
  const platform::Input& input = GetEngine().GetInput();
  using platform::Key;
  platform::UiSystem& ui = platform::UiSystem::Of(GetEngine());
  if (ui.TypingThisFrame() || ui.FocusedField()) return;
  auto press = [&ui](platform::Button* button) {
    if (button && button->Object().ActiveInHierarchy() && ui.IsReachable(*button)) button->Press();
  };
  const bool one = input.WasKeyPressed(Key::Num1), two = input.WasKeyPressed(Key::Num2);
  if (!one && !two) return;
  if (bonusButton && bonusButton->Object().ActiveInHierarchy())
    press(bonusButton);
  else
    press(one ? iceButton : fireButton);
}

void MenuPanel::Show() {
  Object().SetActive(true);
  if (startWithBoostButton) {
    platform::TweenScale(GetEngine().Tweens(), *startWithBoostButton, glm::vec3(kBoostPulseScale), kBoostPulseTime)
        ->SetEase(platform::Ease::InOutSine)
        ->SetLoops(-1, platform::LoopType::Yoyo);
  }
  enablingButtons_ = true;
  StartRoutine(EnableButtons());
}

void MenuPanel::OnEnable() {
  // Hiding the panel stopped its routines: a wait cut short starts again, or the side buttons would
  // stay disabled for the whole level.
  if (enablingButtons_) StartRoutine(EnableButtons());
}

platform::Routine MenuPanel::EnableButtons() {
  co_await platform::WaitSeconds{kButtonDelay};
  for (platform::Button* button : {iceButton, fireButton, bonusButton, startWithBoostButton})
    if (button) button->SetEnabled(true);
  enablingButtons_ = false;
}

void MenuPanel::ShowBonus() {
  if (modeButtons) modeButtons->SetActive(false);
  if (bonusParent) bonusParent->SetActive(true);
  if (bonusButton) bonusButton->Object().SetActive(true);
}

void MenuPanel::SetForTutorial(const LevelRules& rules) {
  if (startWithBoostButton) startWithBoostButton->Object().SetActive(false);
  if (iceButton) iceButton->interactable = rules.iceSideOffered;
  if (fireButton) fireButton->interactable = rules.fireSideOffered;
}

void MenuPanel::ShowBoostEnabled() {
  if (startWithBoostButton) {
    GetEngine().Tweens().Kill(&startWithBoostButton->GetTransform());
    startWithBoostButton->GetTransform().SetLocalScale(glm::vec3(1.0f));
  }
  if (boostButtonText) boostButtonText->SetText(platform::Tr(GetEngine(), "menu.boost_active"));
}

void MenuPanel::OnSelectIce() { onSelectGameMode.Raise(GameMode::ICE); }

void MenuPanel::OnSelectFire() { onSelectGameMode.Raise(GameMode::FIRE); }

void MenuPanel::OnClickQuit() { GetEngine().RequestQuit(); }

void MenuPanel::OnClickStartWithBoost() {
  if (isInitialBoostEnabled) return;
  isInitialBoostEnabled = true;
  onClickStartWithBoost.Raise();
}

}  // namespace emberfrost
