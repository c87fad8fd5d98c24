#pragma once
// The small HUD components the screen controller and the feedback controller drive: the level-timer
// display, the bonus-time text, the frozen countdown, the tutorial's pointing hand, and the upright icon
// inside an off-screen arrow.
#include "core/GameMode.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Routine.h"
#include "platform/ui/Graphics.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace platform {
class Animator;
class Canvas;
class RectTransform;
class Text;
class WorldText;
}  // namespace platform

namespace emberfrost {

class CandleCounter;

struct GameData;

// Seconds with the numeric format "0:00": at least three digits and a colon before the last two, without
// turning them into minutes (5 -> "0:05", 120 -> "1:20", 75 -> "0:75").
std::string FormatTimerText(int seconds);

// UITimer: the timer display. Its animation controller has a bool "Alert" (on from alertTime, off at 0;
// a bonus that lifts the time above alertTime keeps it) and a trigger "Increase" (bonus time given).
class UITimer : public platform::Component {
 public:
  static constexpr const char* kAlertParameter = "Alert";
  static constexpr const char* kIncreaseTrigger = "Increase";

  platform::Animator* animator = nullptr;
  platform::Text* text = nullptr;
  const GameData* gameData = nullptr;

  // Starts the display at the level's full time (bonusTime on bonus levels, else gameTime).
  void Initialize(const GameData& data, bool isBonusLevel);
  void SetRemainingTime(int time);
  void Bonus();
};

// BonusTimeText: "+N s!" popping up in the scene where help bonus time was earned; hides its own object
// 3 s after SetText. Made by the feedback controller, one per bonus.
class BonusTimeText : public platform::Component {
 public:
  static constexpr float kShowTime = 3.0f;  // [s]

  platform::WorldText* text = nullptr;  // looked up on the same object when left empty

  void SetText(int time);

 protected:
  void Awake() override;
};

// CountdownPanel: while shown it counts 5, 4, ... 0, one step a second; every show starts over at 5.
class CountdownPanel : public platform::Component {
 public:
  static constexpr int kStartTime = 5;

  platform::Text* timeText = nullptr;
  int time = kStartTime;

 protected:
  void OnEnable() override;

 private:
  platform::Routine Count();
  void ShowTime();
};

// MoveHint: the steering hint's words name the input the player uses: "Drag to move" for touch and the
// mouse (and before any input), the keys for the keyboard (as its layout labels them), the stick for a
// controller. They follow a
// change of input while shown.
class MoveHint : public platform::Component {
 public:
  platform::Text* text = nullptr;

  // The string-table key of the hint for an input.
  static const char* TextKey(platform::InputDevice device);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Show(platform::InputDevice device);
  bool shown_ = false;
  platform::InputDevice device_ = platform::InputDevice::Pointer;
  std::string keys_;
};

// TutorialPanel: on tutorial levels, a hand 40 units below the side button to press (fire on levels 1
// and 2, ice from 3), and a full-screen highlight whose clear circle ("_Center", viewport) is on it.
class TutorialPanel : public platform::Component {
 public:
  static constexpr float kHandDrop = 40.0f;  // [canvas units] below the button
  static constexpr const char* kCenterProperty = "_Center";

  platform::RectTransform* handParent = nullptr;
  platform::RectTransform* fireButton = nullptr;
  platform::RectTransform* iceButton = nullptr;
  platform::MaterialRef circleMaterial;
  platform::Canvas* cam = nullptr;  // converts canvas points to viewport coordinates

  void Show(GameMode taughtSide);  // the hand points at that side's button
};

// OffScreenIndicatorIcon: the icon inside an off-screen arrow; every frame it takes back an upright
// rotation while its arrow turns towards the target.
class OffScreenIndicatorIcon : public platform::Component {
 public:
  platform::RectTransform* rectTransform = nullptr;

 protected:
  void Start() override;
  void LateUpdate() override;
};

// SteeringHintSpot: keeps the steering hint (a drawing of the stick) off what the player must see. While
// its object shows, every frame it takes the first of its spots (anchored positions along the bottom)
// whose rectangle, grown by `clearance`, holds neither the player's character nor a candle on screen,
// or else the spot holding the fewest; it moves there at once.
class SteeringHintSpot : public platform::Component {
 public:
  platform::Canvas* canvas = nullptr;
  std::vector<glm::vec2> spots;  // [canvas units] anchored positions, in order of preference
  float clearance = 40.0f;       // [canvas units] >= 0

  size_t CurrentSpot() const { return current_; }

 protected:
  void LateUpdate() override;

 private:
  size_t current_ = 0;
};

// CounterSeeThrough: the candle counters hang over the top of the arena; while a character stands under
// one (the king at the start of a level, often), the counter fades to `seeThrough` opacity so the
// character shows through it, and comes back when none is there. Characters are the objects carrying an
// off-screen marker, taken as an upright box `bodyHeight` tall.
class CounterSeeThrough : public platform::Component {
 public:
  platform::Canvas* canvas = nullptr;
  std::vector<CandleCounter*> counters;
  float seeThrough = 0.3f;   // [0, 1] opacity with a character under it
  float fadeTime = 0.2f;     // [s] > 0, from opaque to see-through (and back)
  float bodyHeight = 2.0f;   // [m] >= 0
  float bodyRadius = 0.45f;  // [m] >= 0

 protected:
  void LateUpdate() override;
};

}  // namespace emberfrost
