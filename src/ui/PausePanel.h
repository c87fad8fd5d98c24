#pragma once
// PausePanel: the pause overlay of a level in play, opened by the HUD's pause button, by Escape or a
// controller's Start, and by the player leaving the window (focus lost, the window hidden or minimised,
// a browser page blurred or hidden). While it is open the game clock stands still (time scale 0: no
// physics step, timer tick, routine or tween on game time); it never closes by itself. Resume (its
// button, Escape, B or Start again) lets the level go on where it was; Restart plays the level again
// from its start on the same side; Menu goes back to the level's menu. Its switches are the sound and
// haptics settings, as in the menu.
//
// PauseKeys: opens the overlay. It hears Escape and Start: over a panel with a close or decline button
// Escape is that button's (the UI system presses it); otherwise, while the game panel is up (a level in
// play), it opens the pause overlay, and over the overlay it resumes. It also hears the application
// being paused by the host (the player left the window): with a level in play the overlay opens, and
// it is still open when the player comes back.
#include "platform/runtime/Component.h"
#include "platform/runtime/Event.h"

namespace platform {
class Button;
class GameObject;
class Toggle;
}  // namespace platform

namespace emberfrost {

class PausePanel : public platform::Component {
 public:
  platform::Button* resumeButton = nullptr;
  platform::Button* restartButton = nullptr;
  platform::Button* menuButton = nullptr;
  platform::Toggle* soundToggle = nullptr;
  platform::Toggle* hapticToggle = nullptr;

  // Raised by the restart and menu buttons; the screen controller reloads the level.
  platform::Event<> onRestart;
  platform::Event<> onMenu;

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
  void OnApplicationPause(bool paused) override;

 private:
  bool InPlay() const;
};

}  // namespace emberfrost
