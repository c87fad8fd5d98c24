#include "characters/FireContacts.h"

#include "characters/FireChar.h"
#include "core/GameData.h"
#include "core/Tags.h"
#include "match/ILevelObjects.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>

namespace emberfrost {

bool FireContacts::Enter(platform::GameObject& other) {
  if (other.CompareTag(tags::kCandle)) {
    if (ICandle* candle = other.GetComponent<ICandle>(); candle && fireChar_) EnterCandle(*candle);
  } else if (other.CompareTag(tags::kFireChar)) {
    if (FireChar* friendChar = other.GetComponent<FireChar>(); friendChar && fireChar_) ThawFriend(*friendChar);
  } else if (other.CompareTag(tags::kIceField)) {
    if (fireChar_) fireChar_->EnterIceField();
  } else {
    return false;
  }
  return true;
}

bool FireContacts::Stay(platform::GameObject& other) {
  if (!other.CompareTag(tags::kIceField)) return false;
  dynamicSpeed_ = normalSpeed_ * kIceFieldFactor;
  steerer_.OnSpeedChanged();
  return true;
}

bool FireContacts::Exit(platform::GameObject& other) {
  if (other.CompareTag(tags::kCandle)) {
    if (ICandle* candle = other.GetComponent<ICandle>()) StopListening(*candle);
    if (fireChar_) fireChar_->StopLighting();
    steerer_.OnLeftCandle();
  } else if (other.CompareTag(tags::kIceField)) {
    dynamicSpeed_ = normalSpeed_;
    steerer_.OnSpeedChanged();
    if (fireChar_) fireChar_->ExitIceField();
  } else {
    return false;
  }
  return true;
}

void FireContacts::EnterCandle(ICandle& candle) {
  if (candle.IsLit()) {
    GiveBoost();
    return;
  }
  if (!steerer_.WantsToLight(candle)) return;
  StopListening(candle);
  candleSubscriptions_[&candle] = candle.onLit.Subscribe([this] { CandleLit(); }, host_.LifeToken());
  fireChar_->AnimateFire();
  steerer_.OnLightingStarted();
}

// A thaw is the friend's touch whoever steers the toucher; only the player's controller reports it on.
void FireContacts::ThawFriend(FireChar& other) {
  if (&other == fireChar_ || !other.IsFrozen() || fireChar_->IsFrozen()) return;
  other.FriendInteraction();
  steerer_.OnFriendThawed();
}

void FireContacts::StopListening(ICandle& candle) {
  auto it = candleSubscriptions_.find(&candle);
  if (it == candleSubscriptions_.end()) return;
  candle.onLit.Unsubscribe(it->second);
  candleSubscriptions_.erase(it);
}

void FireContacts::AbandonLighting() {
  for (auto& [candle, subscription] : candleSubscriptions_) candle->onLit.Unsubscribe(subscription);
  candleSubscriptions_.clear();
  if (fireChar_) fireChar_->StopLighting();
}

// The subscription stays until the character leaves the candle's trigger.
void FireContacts::CandleLit() {
  if (fireChar_) fireChar_->StopLighting();
  steerer_.OnCandleLit();
  GiveBoost();
  steerer_.OnCandleLitBoosted();
}

void FireContacts::GiveBoost() {
  steerer_.OnBoostStarting();
  if (fireChar_) fireChar_->GiveBoost();
  dynamicSpeed_ = normalSpeed_ * (gameData_ ? gameData_->fireBoostSpeedMultiplier : 1.0f);
  steerer_.OnSpeedChanged();
  host_.StartRoutine(DecayBoost());
}

// The speed falls in equal steps, one per physics step, from the boosted value back to normal over
// fireBoostDuration. A boost during a decay lifts the speed to the peak again and both routines then
// subtract their step; the first to find the speed back at normal stops the feedback.
platform::Routine FireContacts::DecayBoost() {
  ++runningBoosts_;
  const float normal = normalSpeed_;
  const float duration = gameData_ ? gameData_->fireBoostDuration : 1.0f;
  const float stepsInDuration = duration / host_.GetEngine().GetTime().FixedDeltaTime();
  const float step = (dynamicSpeed_ - normal) / stepsInDuration;
  while (dynamicSpeed_ > normal) {
    dynamicSpeed_ = std::max(dynamicSpeed_ - step, normal);
    steerer_.OnSpeedChanged();
    co_await platform::NextPhysicsStep{};
  }
  if (fireChar_) fireChar_->StopBoost();
  --runningBoosts_;
}

}  // namespace emberfrost
