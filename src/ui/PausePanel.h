#pragma once
// PausePanel: the pause overlay of a level in play, opened by Escape or a controller's Start. While it is
// open the game clock stands still (time scale 0: no physics step, timer tick, routine or tween on game
// time); Resume (its button, Escape, B or Start again) lets it go on where it was. Its switches are the
// sound and haptics settings, as in the menu.
//
// PauseKeys: hears Escape and Start. Over a panel with a close or decline button Escape is that button's
// (the UI system presses it); otherwise, while the game panel is up (a level in play), it opens the pause
// overlay, and over the overlay it resumes.
#include "platform/runtime/Component.h"

namespace platform {
class Button;
class GameObject;
class Toggle;
}  // namespace platform

namespace emberfrost {

class PausePanel : public platform::Component {
 public:
  platform::Button* resumeButton = nullptr;
  platform::Toggle* soundToggle = nullptr;
  platform::Toggle* hapticToggle = nullptr;

  bool IsOpen() const;
  void Open();
  void Resume();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool holding_ = false;
  float heldTimeScale_ = 1.0f;
};

class PauseKeys : public platform::Component {
 public:
  PausePanel* pausePanel = nullptr;
  platform::GameObject* gamePanel = nullptr;  // shown while a level is in play

 protected:
  void Update() override;
};

}  // namespace emberfrost
