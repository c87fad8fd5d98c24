#pragma once
// The panels at the end of a level and the advertisement busy indicator. The panels decide nothing: they
// call back the callables the post-match flows gave them (a missing one is skipped).
//  - YouWinPanel: shown for 2 s, then hides itself and calls its close callback once.
//  - FailPanel: restart and skip buttons; pressing either leaves the panel up (the flow decides).
//  - BonusGoldPanel: "<sprite=0> N" on offer, the rewarded button at once, the decline button after 3 s.
//  - Spinner: turns at 180 degrees a second on real time, so also while the game's time is stopped.
#include "platform/runtime/Component.h"

#include <functional>

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace emberfrost {

class YouWinPanel : public platform::Component {
 public:
  static constexpr float kShowTime = 2.0f;  // [s]

  void Show(std::function<void()> onClose);
};

class FailPanel : public platform::Component {
 public:
  std::function<void()> onRestart;
  std::function<void()> onSkip;
  platform::Text* reasonText = nullptr;  // why the level was lost, under the title
  platform::Text* iconText = nullptr;    // the icon over the title ("<sprite=N>"), by the way it was lost

  void Show(std::function<void()> onRestart, std::function<void()> onSkip);
  void OnClickRestart();
  void OnClickSkip();
};

class BonusGoldPanel : public platform::Component {
 public:
  static constexpr float kDeclineDelay = 3.0f;  // [s] until the decline button shows

  platform::Text* goldText = nullptr;
  platform::GameObject* noThanksButton = nullptr;
  platform::GameObject* rewardedButton = nullptr;
  std::function<void()> onClose;
  std::function<void()> onRewarded;

  void Show(int goldCount, std::function<void()> onRewarded, std::function<void()> onClose);
  void OnClickPurchase();
  void OnClickNext();
  void HideRewarded();
};

class Spinner : public platform::Component {
 public:
  static constexpr float kDegreesPerSecond = 180.0f;  // [deg/s] real time, about -z

 protected:
  void Update() override;
};

}  // namespace emberfrost
