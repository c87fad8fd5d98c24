#pragma once
// FireContacts: what a fire character's contacts do, whoever steers it (the player's
// FirePlayerController or a SimpleFireCharAI). The steerer forwards its trigger callbacks here and
// adds its own bookkeeping and events through the Steerer hooks. By the other object's tag:
//   enter "Candle"    lit: a boost. Unlit and one the steerer wants to light (the player: any candle;
//                     the AI: its target only): listen for its lighting and take the lighting pose
//         "FireChar"  a frozen friend touched while this one is not frozen is thawed
//         "IceField"  ice-field feedback (the slowdown comes from the stay contact)
//   stay  "IceField"  speed = normal * kIceFieldFactor, every physics step
//   exit  "Candle"    stop listening to that candle; the pose ends
//         "IceField"  speed = normal at once; feedback stopped
// A candle lit while the character stands in it: the pose ends, then a boost. A boost: feedback,
// speed = normal * fireBoostSpeedMultiplier, then a routine on the steerer that takes equal physics
// steps back to normal over fireBoostDuration; each boost has its own routine and running ones are not
// stopped, so overlapping boosts decay faster, and inside an ice field a boost gives no lasting speed.
#include "platform/runtime/Component.h"
#include "platform/runtime/Event.h"

#include <unordered_map>

namespace platform {
class GameObject;
}

namespace emberfrost {

class FireChar;
class ICandle;
struct GameData;

class FireContacts {
 public:
  static constexpr float kIceFieldFactor = 0.75f;  // speed inside an ice field, times normal

  // The steerer's part. Each hook runs at the point of the rule its comment names.
  class Steerer {
   public:
    // Entering an unlit candle: whether to take the pose and wait for it to light.
    virtual bool WantsToLight(const ICandle& candle) const = 0;
    virtual void OnLightingStarted() {}   // the pose has just been taken
    virtual void OnLeftCandle() {}        // any candle left; the pose has just ended
    virtual void OnCandleLit() {}         // the candle waited at lit; the pose ended, its boost follows
    virtual void OnCandleLitBoosted() {}  // ... and that boost has started
    virtual void OnFriendThawed() {}      // a frozen friend was just thawed by this one's touch
    virtual void OnBoostStarting() {}     // a boost is about to start (before its feedback)
    virtual void OnSpeedChanged() {}      // dynamicSpeed has just been written

   protected:
    ~Steerer() = default;
  };

  // host runs the decay routines and guards the candle subscriptions; the speeds are the host's
  // fields (normalSpeed read when a boost or an ice field needs it).
  FireContacts(platform::Component& host, Steerer& steerer, float& dynamicSpeed, const float& normalSpeed)
      : host_(host), steerer_(steerer), dynamicSpeed_(dynamicSpeed), normalSpeed_(normalSpeed) {}
  FireContacts(const FireContacts&) = delete;
  FireContacts& operator=(const FireContacts&) = delete;

  // The character whose contacts these are and the tuning record; contacts do nothing without one.
  void SetCharacter(FireChar* character, const GameData* data) {
    fireChar_ = character;
    gameData_ = data;
  }

  // Each returns whether the tag was one of the fire character's (the steerer tests its own after).
  bool Enter(platform::GameObject& other);
  bool Stay(platform::GameObject& other);
  bool Exit(platform::GameObject& other);

  void GiveBoost();
  int RunningBoosts() const { return runningBoosts_; }
  // The pose ends at once, inside the candle still (a computer character stepping out of the king's
  // way): no candle it waits at is listened to any more, so none of them lighting later concerns it.
  void AbandonLighting();

 private:
  void EnterCandle(ICandle& candle);
  void ThawFriend(FireChar& other);
  void StopListening(ICandle& candle);
  void CandleLit();
  platform::Routine DecayBoost();

  platform::Component& host_;
  Steerer& steerer_;
  float& dynamicSpeed_;
  const float& normalSpeed_;
  FireChar* fireChar_ = nullptr;
  const GameData* gameData_ = nullptr;
  std::unordered_map<ICandle*, platform::SubscriptionId> candleSubscriptions_;
  int runningBoosts_ = 0;
};

}  // namespace emberfrost
