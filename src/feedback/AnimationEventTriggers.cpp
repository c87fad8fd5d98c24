#include "feedback/AnimationEventTriggers.h"

#include "platform/audio/AudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/runtime/Engine.h"

namespace emberfrost {

// ---------------------------------------------------------------------------------------------
// AnimationEventTriggerGeneral

void AnimationEventTriggerGeneral::PlaySound(const std::string& soundName) {
  auto* audio = GetEngine().GetService<platform::AudioManager>();
  // With no audio manager the event still counts as handled, because ReceiveAnimationEvent returns
  // true after this call whatever happens here.
  if (!audio) return;
  // Owned by this object either way, so that StopSound reaches it.
  if (playSound3D)
    platform::PlayAtObject(*audio, soundName, Object());
  else
    platform::PlayOwnedBy(*audio, soundName, Object());
}

void AnimationEventTriggerGeneral::StopSound(const std::string& soundName) {
  if (auto* audio = GetEngine().GetService<platform::AudioManager>())
    platform::StopAtObject(*audio, soundName, Object());
}

void AnimationEventTriggerGeneral::Play(platform::ParticleSystem* system) {
  if (system) system->Play(true);
}

void AnimationEventTriggerGeneral::Stop(platform::ParticleSystem* system) {
  if (system) system->Stop(true);
}

bool AnimationEventTriggerGeneral::ReceiveAnimationEvent(std::string_view function,
                                                         const platform::AnimationEventArgs& args) {
  if (function == "PlaySound") {
    PlaySound(args.stringParameter);
    return true;
  }
  if (function == "StopSound") {
    StopSound(args.stringParameter);
    return true;
  }
  using Slot = platform::ParticleSystem* AnimationEventTriggerGeneral::*;
  static constexpr std::array<Slot, 4> kSlots = {
      &AnimationEventTriggerGeneral::_particle1, &AnimationEventTriggerGeneral::_particle2,
      &AnimationEventTriggerGeneral::_particle3, &AnimationEventTriggerGeneral::_particle4};
  for (size_t i = 0; i < kSlots.size(); ++i) {
    const std::string digit = std::to_string(i + 1);
    if (function == "PlayParticle" + digit) {
      Play(this->*kSlots[i]);
      return true;
    }
    if (function == "StopParticle" + digit) {
      Stop(this->*kSlots[i]);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// AnimationEventTriggerFeedbackPlayer

void AnimationEventTriggerFeedbackPlayer::Awake() {
  // PlayFeedback does not initialise the player itself; this is the one place where the class does
  // so.
  if (feedback) feedback->Initialize();
}

void AnimationEventTriggerFeedbackPlayer::PlayFeedback() {
  if (feedback) feedback->PlayFeedbacks();
}

void AnimationEventTriggerFeedbackPlayer::StopFeedback() {
  if (feedback) feedback->StopFeedbacks();
}

bool AnimationEventTriggerFeedbackPlayer::ReceiveAnimationEvent(std::string_view function,
                                                                const platform::AnimationEventArgs& /*args*/) {
  if (function == "PlayFeedback") {
    PlayFeedback();
    return true;
  }
  if (function == "StopFeedback") {
    StopFeedback();
    return true;
  }
  return false;
}

}  // namespace emberfrost
