#pragma once
// Ties the audio manager to the engine's scene: scene objects are sound owners by their id, following
// sounds move in the late frame, and when an object is released its following sounds let go of it and
// play out where it last was. Install once per engine:
//
//   auto& audio = engine.AddService(std::make_unique<platform::AudioManager>(...));
//   auto& system = engine.AddService(std::make_unique<platform::AudioSystem>(audio));
//   engine.AddSystem(&system);
//
// The listener is not moved here: whoever owns the camera calls AudioManager::SetListener.

#include "platform/audio/AudioManager.h"
#include "platform/runtime/Engine.h"

namespace platform {

class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(AudioManager& audio) : audio_(audio) {}

  void OnLateFrame(float deltaTime) override;
  void OnObjectReleased(GameObject& object) override;

 private:
  AudioManager& audio_;
};

// Plays started at a scene object (owned by it, so that StopAtObject and StopAllAtObject reach them).
VoiceId PlayAtObject(AudioManager& audio, std::string_view group, const GameObject& object);  // its position now
VoiceId PlayFollowingObject(AudioManager& audio, std::string_view group, const GameObject& object);
VoiceId PlayOwnedBy(AudioManager& audio, std::string_view group, const GameObject& object);  // not positioned
void StopAtObject(AudioManager& audio, std::string_view group, const GameObject& object);
void StopAllAtObject(AudioManager& audio, const GameObject& object);

}  // namespace platform
