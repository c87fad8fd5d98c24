#pragma once
// SimpleKingAI: the computer ice king on the fire side. It moves the king only through
// Actor::SetDestination; the catching is done by the king's freeze sensor (Frostgaze).
//
// Every frame, unless idle or on a tutorial level: the decision timer and the initial delay run down;
// once the delay (1 s after Run) is over, a new decision when the timer is below 0 or the king is within
// 0.5 of its target, otherwise the destination is issued again.
//
// A decision (MakeNewDecision): where the level gives a player-chase share (above level 10: 79 %), with
// the player unfrozen, a draw of 0..99 at or above 100 - share picks the player; otherwise a uniformly random fire character (shuffled, the first taken), frozen or not, the
// player included. The king walks to where it stood when picked; the next decision comes in 3-4 s.
// After each catch (the sensor's onAttack) it plays the attack and decides anew. An unfrozen fire
// character entering its proximity trigger becomes the target at its position (the timer is left alone).
//
// Without a player fire character (a king AI on the ice side, in a layout with several kings) it chooses
// among the fire characters as without a chase share.
//
// TutorialKingAI: the tutorial levels' king patrols its waypoints in order, cyclically. It leaves for the
// first 1 s after Run (its target starts at its own position) and moves on to the next once within 0.5
// of the current one, at the earliest 1 s after the previous departure. It plays its attack without
// leaving the patrol.
#include "ai/SimpleAI.h"

#include <glm/vec3.hpp>

#include <vector>

namespace emberfrost {

class DistanceTrigger;
class FireChar;
class IceChar;

class SimpleKingAI final : public SimpleAI {
 public:
  static constexpr float kArrivalDistance = 0.5f;                           // [m]
  static constexpr float kMinDecisionTime = 3.0f, kMaxDecisionTime = 4.0f;  // [s]
  static constexpr float kTutorialMoveDelay = 1.25f;                        // [s] MoveDownForTutorial

  DistanceTrigger* distanceTrigger = nullptr;  // content; the king's proximity trigger
  IceChar* iceChar = nullptr;
  std::vector<FireChar*> fireChars;
  FireChar* currentTargetFireChar = nullptr;
  FireChar* playerFireChar = nullptr;
  glm::vec3 targetPosition{0.0f};
  float decisionTimer = 0.0f;  // [s]
  float initialDelay = 1.0f;   // [s]
  const GameData* gameData = nullptr;

  void SetData(const GameData& data, GameMode mode) override;
  void OnAttack(FireChar& fireChar);
  void OnFireCharComeClose(FireChar& fireChar);
  void MakeNewDecision();
  void MoveToTarget();
  // Sends the king `val` along the world back axis (0, 0, -1) from where it stands 1.25 s later. For
  // content events; nothing in the game calls it.
  void MoveDownForTutorial(float val);

 protected:
  void Awake() override;
  void Update() override;

 private:
  platform::Routine MoveDownAfterDelay(float val);
};

class TutorialKingAI final : public SimpleAI {
 public:
  static constexpr float kArrivalDistance = 0.5f;  // [m]
  static constexpr float kDecisionTime = 1.0f;     // [s] at least this long between departures

  DistanceTrigger* distanceTrigger = nullptr;    // content
  std::vector<glm::vec3> destinationTransforms;  // content: the waypoints, visited in order, cyclically
  float overrideSpeed = 3.0f;                    // [units/s] content
  float initialDelay = 1.0f;                     // [s]
  IceChar* iceChar = nullptr;
  glm::vec3 targetPosition{0.0f};  // its own position on its first frame
  float decisionTimer = 0.0f;      // [s]
  const GameData* gameData = nullptr;
  int destinationIndex = 0;  // waypoints issued so far

  void SetData(const GameData& data, GameMode mode) override;
  void OnAttack(FireChar& fireChar);
  void OnFireCharComeClose(FireChar& /*fireChar*/) {}
  void MakeNewDecision();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace emberfrost
