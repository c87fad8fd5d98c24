/*
 * Plays sound groups through the engine's audio service when an object starts or a collider enters
 * its trigger, and stays silent where the engine has no such service.
 */
#include "feedback/SoundTriggers.h"

#include "platform/audio/AudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"

namespace emberfrost {

void PlaySoundOnStart::Start() {
  auto* audio = GetEngine().GetService<platform::AudioManager>();
  if (!audio) return;
  // The list holds pointers to the fields, so no name is copied.
  for (const std::string* name : {&sfx1, &sfx2, &sfx3}) {
    if (playSound3D)
      platform::PlayFollowingObject(*audio, *name, Object());
    else
      audio->Play(*name);
  }
}

void PlaySoundOnTriggerEnter::OnTriggerEnter(platform::Collider& other) {
  if (!_layerMask.Contains(other.Object().Layer())) return;
  if (auto* audio = GetEngine().GetService<platform::AudioManager>()) audio->Play(soundToPlay);
}

}  // namespace emberfrost
