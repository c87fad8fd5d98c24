#pragma once
// FxController: the match controller's one door to sensory feedback. It plays a haptic pulse of one of
// five kinds (nothing while the player has haptics switched off, nothing for a kind outside 0..4), pops a
// bonus-time text at a world position, and plays the gold-income animation: the "trailunlock" sound, a
// success pulse and fifty coins that burst out over the interface and fly to the gold counter, with
// `onComplete` 2 s of game time after the start, whatever the coins are doing by then.
//
// FlyingGoldCoin: one coin of that animation. Invisible (scale 0) from its creation until its flight
// shows it; a flight is seven steps in one tween sequence (see Fly) ending with the "coin" sound and the
// coin's object switched off. Coins and bonus texts are never destroyed; they go with the scene.
//
// Every reference below is content and must be set; one that is missing leaves its part of the feedback out
// with one error line (a missing audio manager leaves the sounds out silently).
#include "match/IFeedback.h"
#include "match/IGoldIncome.h"
#include "platform/runtime/Engine.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <set>
#include <string>

namespace platform {
class FeedbackPlayer;
class RectTransform;
}  // namespace platform

namespace emberfrost {

class FxController : public platform::Component, public IFeedback, public IGoldIncome {
 public:
  using HapticType = emberfrost::HapticType;

  static constexpr int kGoldCount = 50;                                 // coins per gold-income animation
  static constexpr float kGoldIncomeDuration = IGoldIncome::kDuration;  // [s] game time until onComplete
  static constexpr const char* kGoldIncomeSound = "trailunlock";

  // Content
  platform::ObjectTemplate timeBonusPrefab;            // carries a BonusTimeText (and its WorldText)
  platform::ObjectTemplate goldPrefab;                 // an interface element carrying a FlyingGoldCoin
  platform::RectTransform* canvasTransform = nullptr;  // the layer the coins are created under
  platform::RectTransform* goldTarget = nullptr;       // where they fly to (the gold counter)
  platform::FeedbackPlayer* hapticSuccess = nullptr;
  platform::FeedbackPlayer* hapticFail = nullptr;
  platform::FeedbackPlayer* hapticLight = nullptr;
  platform::FeedbackPlayer* hapticMedium = nullptr;
  platform::FeedbackPlayer* hapticHard = nullptr;

  // IFeedback
  void PlayHaptic(HapticType type) override;
  void ShowBonusTime(glm::vec3 pos, int time) override;

  // IGoldIncome
  void AnimateGoldIncome(std::function<void()> onComplete) override;

 private:
  void SpawnGolds();
  platform::FeedbackPlayer* PlayerFor(HapticType type) const;
  void ReportMissing(const std::string& part, const std::string& message);  // one error line per part
  std::set<std::string> reported_;
};

class FlyingGoldCoin : public platform::Component {
 public:
  static constexpr const char* kVanishSound = "coin";
  // Random ranges of a flight, in the order they are drawn (canvas units and seconds).
  static constexpr float kStartSpread = 300.0f;                // x0, y0 in [-300, 300]
  static constexpr float kShowDelayMax = 0.35f;                // step 1: [0, 0.35] s
  static constexpr float kPopTime = 0.15f;                     // step 2
  static constexpr float kHoldMin = 0.15f, kHoldMax = 0.3f;    // step 3
  static constexpr float kDriftMax = 100.0f;                   // step 4: dx in [-100, 100]
  static constexpr float kDropMin = 50.0f, kDropMax = 100.0f;  //         dy in [-100, -50]
  static constexpr float kDropTime = 0.5f;
  static constexpr float kFlyMin = 0.9f, kFlyMax = 1.2f;  // step 5
  static constexpr float kShrinkTime = 0.1f;              // step 6

  platform::RectTransform* rect = nullptr;  // its own rectangle, looked up when created

  // Starts the flight to `target`, a world position (x, y); the coin ends there with z = 0.
  void Fly(glm::vec2 target);

 protected:
  void Awake() override;
};

}  // namespace emberfrost
