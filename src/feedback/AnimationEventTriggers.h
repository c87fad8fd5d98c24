#pragma once
// Targets for animation events, so that clips can play sounds, particles and feedback players at a frame
// without code of their own. The animator finds them on its object by the event's function name:
//
//   AnimationEventTriggerGeneral: PlaySound(group) / StopSound(group), PlayParticle1..4 / StopParticle1..4
//   AnimationEventTriggerFeedbackPlayer: PlayFeedback / StopFeedback
//
// A sound plays once at volume 1: at this object's position as it is now (it does not follow the object)
// when playSound3D, else without position; it is owned by this object, so StopSound stops the group's
// sounds started here and nothing else. A particle slot or feedback slot left empty makes its operations do
// nothing. Particles play and stop with their child systems; a stopped system lets its live particles fade.
#include "platform/anim/Animator.h"
#include "platform/runtime/Component.h"

#include <array>
#include <string>
#include <string_view>

namespace platform {
class FeedbackPlayer;
class ParticleSystem;
}  // namespace platform

namespace emberfrost {

class AnimationEventTriggerGeneral : public platform::Component, public platform::AnimationEventReceiver {
 public:
  platform::ParticleSystem* _particle1 = nullptr;
  platform::ParticleSystem* _particle2 = nullptr;
  platform::ParticleSystem* _particle3 = nullptr;
  platform::ParticleSystem* _particle4 = nullptr;
  bool playSound3D = false;

  void PlaySound(const std::string& soundName);
  void StopSound(const std::string& soundName);
  void PlayParticle1() { Play(_particle1); }
  void PlayParticle2() { Play(_particle2); }
  void PlayParticle3() { Play(_particle3); }
  void PlayParticle4() { Play(_particle4); }
  void StopParticle1() { Stop(_particle1); }
  void StopParticle2() { Stop(_particle2); }
  void StopParticle3() { Stop(_particle3); }
  void StopParticle4() { Stop(_particle4); }

  bool ReceiveAnimationEvent(std::string_view function, const platform::AnimationEventArgs& args) override;

 private:
  static void Play(platform::ParticleSystem* system);
  static void Stop(platform::ParticleSystem* system);
};

class AnimationEventTriggerFeedbackPlayer : public platform::Component, public platform::AnimationEventReceiver {
 public:
  platform::FeedbackPlayer* feedback = nullptr;

  void PlayFeedback();
  void StopFeedback();

  bool ReceiveAnimationEvent(std::string_view function, const platform::AnimationEventArgs& args) override;

 protected:
  void Awake() override;  // initialises the feedback player
};

}  // namespace emberfrost
