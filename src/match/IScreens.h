#pragma once
// What the match controller (and the advertisement manager it hands it to) needs of the screen
// controller (UIController). The post-match screens are the post-match flows' business, not listed here.
#include "core/GameMode.h"
#include "platform/runtime/Event.h"

namespace emberfrost {

struct GameData;
struct LevelRules;
class TimerHelper;

class IScreens {
 public:
  virtual ~IScreens() = default;

  // Menu events. They live here; implementations do not declare their own.
  platform::Event<GameMode> onSelectGameMode;  // the player chose a side
  platform::Event<> onClickStartWithBoost;     // the boosted-start button was pressed
  platform::Event<> onAdminAccess;             // the developer panel was opened

  // Level set-up (Initialize shows the main menu)
  virtual void Initialize(const GameData& data, bool isBonusLevel, bool isTutorial) = 0;
  virtual void SetForBonusLevel() = 0;
  virtual void SetForTutorial(const LevelRules& rules) = 0;  // the sides offered, the tutorial shown
  virtual void SetLevel(int level) = 0;
  virtual void SetTimer(TimerHelper& timer) = 0;
  // HUD values
  virtual void SetGold(int gold) = 0;
  virtual void SetCandleText(int current, int max) = 0;
  // Panels
  virtual void ShowGamePanel() = 0;  // hides menu and tutorial panel, shows the joystick hint
  virtual void HideTutorial() = 0;   // hides the joystick hint
  virtual void ShowCountdownPanel() = 0;
  virtual void HideCountdownPanel() = 0;
  virtual void ShowBoostEnabled() = 0;
  // The advertisement manager's waiting indicator.
  virtual void UpdateAdSpinner(bool show) = 0;
  // A short message for a moment (a refused request).
  virtual void ShowToast(const std::string& /*text*/) {}
};

}  // namespace emberfrost
