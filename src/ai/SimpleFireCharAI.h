#pragma once
// SimpleFireCharAI: drives a fire character the player does not steer (the player's team-mates on the
// fire side, the player's prey on the ice side). It moves its character only through
// Actor::SetDestination.
//
// Every frame, unless idle, lighting, frozen or standing still: the decision timer runs down; below 0 a
// new decision, otherwise the destination is issued again. Late in the frame: a new decision when the
// target is within 0.1 (unless idle or lighting).
//
// A decision (MakeNewDecision): on level 3 (zombie) a random target for 1.5-3 s and nothing else.
// Otherwise up to 10 attempts, each: a draw of 0..99 below the candle chance (15 on the fire side, 20 on
// the ice side) with an unlit candle about shuffles the candle list and heads for its first unlit candle
// for 3-5 s; else a random target (x, then z, in -10..10) for 1.5-3 s. An attempt whose direction points
// at the king (strictly inside +-30 degrees around the up axis, whatever the distance) is tried again;
// the 10th stands.
//
// Contacts (ignored while idle) are the fire character's (FireContacts: candles, frozen friends, ice
// fields, the candle boost); the only candle it takes the lighting pose at is its target, and a candle
// lighting while it stands there ends the wait with a new decision, before the boost. The speed changes
// (boost, ice field) go to the agent too, so a computer fire character speeds up and slows down as the
// player does.
//
// The player freezing (fire side): each unfrozen AI, on a draw below 35 of 0..100, heads for the
// player's position 0.3-1.5 s later for 4-6 s. Nothing is re-checked when the delay ends.
//
// The off-screen marker: on the ice side it shows every unfrozen fire character; on the fire side it
// shows frozen friends (outside the tutorial levels).
#include "ai/SimpleAI.h"
#include "characters/FireContacts.h"
#include "platform/runtime/Event.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace emberfrost {

class Candle;
class FireChar;
class IceChar;
class Target;

class SimpleFireCharAI final : public SimpleAI, private FireContacts::Steerer {
 public:
  static constexpr int kFireSideCandleChance = 15;  // [%]
  static constexpr int kIceSideCandleChance = 20;   // [%]
  static constexpr int kMaxAttempts = 10;
  static constexpr float kKingAngle = 30.0f;                          // [deg] half width of the "king on my way" sector
  static constexpr float kArrivalDistance = 0.1f;                     // [m]
  static constexpr float kRandomTargetExtent = 10.0f;                 // [m] random targets in -10..10 on x and z
  static constexpr float kHelpChance = 35.0f;                         // [%]
  static constexpr float kMinHelpDelay = 0.3f, kMaxHelpDelay = 1.5f;  // [s]
  static constexpr float kMinHelpTime = 4.0f, kMaxHelpTime = 6.0f;    // [s]
  static constexpr float kMinCandleTime = 3.0f, kMaxCandleTime = 5.0f;  // [s]
  static constexpr float kMinWanderTime = 1.5f, kMaxWanderTime = 3.0f;  // [s]

  // Awareness of the king, for the computer fire characters of the ice side (the player's prey) outside
  // the tutorials.
  static constexpr float kScanInterval = 0.25f;   // [s] between two looks for the king
  static constexpr float kSeenRange = 7.0f;       // [m] a king nearer than this ...
  static constexpr float kSeenAngle = 60.0f;      // [deg] ... facing it within this ...
  static constexpr float kCloseRange = 3.0f;      // [m] ... or nearer than this whichever way he faces
  static constexpr float kFleeDistance = 6.0f;    // [m] is stepped away from this far ...
  static constexpr float kFleeTime = 1.2f;        // [s] ... for this long
  static constexpr int kFleeHeadings = 12;        // directions weighed for the way out
  static constexpr float kThawReach = 6.0f;       // [m] a frozen friend this near is thawed ...
  static constexpr float kThawKingClear = 5.0f;   // [m] ... when the king is at least this far from both
  static constexpr float kFocusKingClear = 6.0f;  // [m] the candle focus holds with the king this far

  bool aware = false;  // watches the king (set in SetData: ice side, not a tutorial)
  int candleFocus = DifficultyTable::kDefaultCandleFocus;  // [%] its candle chance while the king is away (the level's)
  float scanTimer = 0.0f;                                  // [s] until the next look for the king
  bool isFleeing = false;                                  // stepping out of the king's way

  FireChar* fireChar = nullptr;
  std::vector<Candle*> candles;
  Candle* currentTargetCandle = nullptr;
  glm::vec3 targetPosition{0.0f};
  float decisionTimer = 0.0f;  // [s]
  bool isLightingCandle = false;
  const GameData* gameData = nullptr;
  Target* indicatorTarget = nullptr;
  FireChar* actualPlayer = nullptr;
  IceChar* iceChar = nullptr;
  GameMode gameMode = GameMode::FIRE;

  // The level's candles, found once by the roster for all the fire AIs; SetData looks for them itself
  // when none were given.
  void SetCandles(const std::vector<Candle*>& levelCandles) {
    candles = levelCandles;
    candlesGiven_ = true;
  }
  // Every fire character of the level, ordered by address (for membership), made once by the roster for
  // all the fire AIs; SetData makes its own when none was given. The others are its friends.
  using FireCharSet = std::shared_ptr<const std::vector<FireChar*>>;
  static FireCharSet MakeFireCharSet(std::vector<FireChar*> fireChars);
  void SetFireChars(FireCharSet all) {
    fireChars_ = std::move(all);
    fireCharsGiven_ = true;
  }
  void SetData(const GameData& data, GameMode mode) override;
  void SetPlayer(FireChar* playerChar);
  void SetIceKing(IceChar* iceKing) { iceChar = iceKing; }

  void MakeNewDecision();
  // One look for the king and frozen friends (aware characters, every kScanInterval).
  void Scan();
  bool IsTheKingOnMyWay() const;
  void TryToHelpPlayer();
  void GiveBoost() { contacts_.GiveBoost(); }
  void MoveToTarget();

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerStay(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 private:
  bool candlesGiven_ = false;
  void OnFreeze();
  void OnUnFreeze();
  void FindIndicator();
  glm::vec3 RandomTarget();
  platform::Routine HelpPlayerAfter(float delay);

  // FireContacts::Steerer
  bool WantsToLight(const ICandle& candle) const override;
  void OnLightingStarted() override;
  void OnLeftCandle() override { isLightingCandle = false; }
  void OnCandleLit() override;
  void OnSpeedChanged() override;

  void Flee(glm::vec3 kingAt);
  void LeaveCandle();
  float KingDistance() const;

  FireContacts contacts_{*this, *this, dynamicSpeed, initialSpeed};
  bool fireCharsGiven_ = false;
  FireCharSet fireChars_;  // its friends: every fire character of the level but its own
  bool IsFriend(FireChar* f) const;
};

}  // namespace emberfrost
