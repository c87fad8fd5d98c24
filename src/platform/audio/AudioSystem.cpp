#include "platform/audio/AudioSystem.h"

namespace platform {

void AudioSystem::OnLateFrame(float) { audio_.Update(); }

void AudioSystem::OnObjectReleased(GameObject& object) { audio_.ReleaseOwner(object.Id()); }

VoiceId PlayAtObject(AudioManager& audio, std::string_view group, const GameObject& object) {
  return audio.PlayAt(group, object.GetTransform().Position(), object.Id());
}

VoiceId PlayFollowingObject(AudioManager& audio, std::string_view group, const GameObject& object) {
  // The pointer stays valid for as long as the provider lives: AudioSystem drops the provider when
  // the object is released.
  const GameObject* followed = &object;
  return audio.PlayFollowing(group, object.Id(),
                             [followed]() -> std::optional<glm::vec3> { return followed->GetTransform().Position(); });
}

VoiceId PlayOwnedBy(AudioManager& audio, std::string_view group, const GameObject& object) {
  return audio.Play(group, object.Id());
}

void StopAtObject(AudioManager& audio, std::string_view group, const GameObject& object) {
  audio.Stop(group, object.Id());
}

void StopAllAtObject(AudioManager& audio, const GameObject& object) { audio.StopAll(object.Id()); }

}  // namespace platform
