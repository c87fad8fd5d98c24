#pragma once
// FireChar: a fire character. It can be frozen (by an ice king's Frostgaze) and thawed (by a friend's
// touch), plays the candle-lighting pose, and shows the effects of a candle boost and of ice fields;
// whoever steers it (the player's controller or its AI) decides when.
//
// IceChar: the ice king; plays its attack when its freeze sensor has frozen someone.
#include "characters/Actor.h"
#include "platform/runtime/Event.h"

#include <vector>

namespace platform {
class FeedbackPlayer;
}

namespace emberfrost {

class FireChar final : public Actor {
 public:
  platform::Event<> onFreeze;
  platform::Event<> onUnFreeze;
  platform::FeedbackPlayer* freezeFeedback = nullptr;
  platform::FeedbackPlayer* unFreezeFeedback = nullptr;
  platform::FeedbackPlayer* boostFeedback = nullptr;
  platform::FeedbackPlayer* iceFieldFeedback = nullptr;
  platform::GameObject* helpBubble = nullptr;

  bool IsFrozen() const { return isFrozen_; }
  bool IsLighting() const { return isLighting_; }
  bool IsBoosted() const { return isBoosted_; }
  bool IsInIceField() const { return inIceField_; }

  // Nothing if already frozen; else stops the agent and the walk, "Frozen" on, feedback, bubble shown,
  // onFreeze raised; a computer character's destination is then reset to where it stands.
  void Freeze();
  // Releases the agent, "Frozen" off, feedback, bubble hidden, onUnFreeze raised. Does not check that
  // the character was frozen; callers do.
  void UnFreeze();
  void FriendInteraction();  // UnFreeze() if frozen
  void AnimateFire();        // the lighting pose: "CandleLighting" on, agent stopped, not running
  void StopLighting();       // "CandleLighting" off, agent released
  void GiveBoost();          // boost feedback (the speed belongs to the controller)
  void StopBoost();
  void EnterIceField();  // ice-field feedback (the slowdown belongs to the controller)
  void ExitIceField();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool isFrozen_ = false;
  bool isLighting_ = false;
  bool isBoosted_ = false;
  bool inIceField_ = false;
};

// The frozen fire characters of one engine's scene (an engine service, made by the first freeze), for
// those that look for frozen friends: a short list instead of every character.
class FrozenFireChars {
 public:
  static FrozenFireChars& Of(platform::Engine& engine);
  void Add(FireChar& fireChar);
  void Remove(FireChar& fireChar);  // nothing when it is not there
  // In the creation order of their objects (the order a search of the scene finds them in).
  const std::vector<FireChar*>& InCreationOrder();

 private:
  std::vector<FireChar*> frozen_;
  bool ordered_ = true;
};

class IceChar final : public Actor {
 public:
  platform::FeedbackPlayer* attackFeedback = nullptr;
  int AttackCount() const { return attackCount_; }
  // Trigger "Attack" and the attack feedback.
  void Attack();

 private:
  int attackCount_ = 0;
};

}  // namespace emberfrost
