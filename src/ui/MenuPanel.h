#pragma once
// MenuPanel: the screen before play. It offers the two sides (or, on bonus levels, the bonus button), the
// boosted start paid by a rewarded advertisement, and the sound and haptics switches. It raises its two
// events for the screen controller and starts nothing itself.
//
// The four buttons start disabled (layout) and are enabled 0.1 s after Show, so no tap reaches them in
// the menu's first 0.1 s. Hidden before then (the shop opened over it), the menu's wait stops with it
// and starts again when it comes back, so the buttons still come alive 0.1 s after it is seen again. The boosted-start button pulses (scale 1.05, 1 s, sine in-out, back and forth,
// endless) until ShowBoostEnabled; it takes one press per level. The switches show the stored settings on
// the first frame and are heard only after that, so loading them writes nothing back.
// Keys: Left or 1 press the ice button, Right or 2 the fire button, Enter or Space the bonus button; a
// key press goes through the button, so it obeys the same rules as a tap.
// On the desktop the menu also has a Quit button, which ends the program (the profile is written as it
// changes, so nothing waits to be saved); a browser page and a phone have no such button.
#include "core/GameMode.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Routine.h"

namespace platform {
class Button;
class GameObject;
class Text;
class Toggle;
}  // namespace platform

namespace emberfrost {

struct LevelRules;

class MenuPanel : public platform::Component {
 public:
  static constexpr float kButtonDelay = 0.1f;       // [s] from Show to the buttons taking taps
  static constexpr float kBoostPulseScale = 1.05f;  // uniform scale at the top of the pulse
  static constexpr float kBoostPulseTime = 1.0f;    // [s] one way of the pulse

  platform::Event<GameMode> onSelectGameMode;
  platform::Event<> onClickStartWithBoost;

  // References (set at assembly)
  platform::GameObject* modeButtons = nullptr;
  platform::GameObject* bonusParent = nullptr;
  platform::Button* iceButton = nullptr;
  platform::Button* fireButton = nullptr;
  platform::Button* bonusButton = nullptr;
  platform::Toggle* soundToggle = nullptr;
  platform::Toggle* hapticToggle = nullptr;
  platform::Button* startWithBoostButton = nullptr;
  platform::Text* boostButtonText = nullptr;
  platform::Button* quitButton = nullptr;  // desktop only; hidden where the program cannot end itself

  bool isInitialBoostEnabled = false;

  // Called by the screen controller
  void Show();
  void ShowBonus();
  void SetForTutorial(const LevelRules& rules);  // only the sides the rules offer; no boosted start
  void ShowBoostEnabled();

  // Button handlers
  void OnSelectIce();
  void OnSelectFire();
  void OnClickStartWithBoost();
  void OnClickQuit();

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  platform::Routine EnableButtons();
  bool enablingButtons_ = false;  // shown, and the buttons not yet enabled
};

}  // namespace emberfrost
