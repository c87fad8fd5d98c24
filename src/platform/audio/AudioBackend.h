#pragma once
// What the audio manager needs from a sound output: buffers uploaded once, voices started, moved and
// stopped by id, a listener and a master gain. SdlMixerBackend plays through the sound device;
// RecordingBackend is silent and records what would have played.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/vec3.hpp>

#include "platform/audio/SoundBank.h"

namespace platform {

using VoiceId = std::uint64_t;  // 0 = no voice
using BufferId = std::size_t;
constexpr std::uint64_t kNoOwner = 0;

struct VoiceStart {
  VoiceId voice = 0;
  BufferId buffer = 0;
  std::string_view group;  // for records and diagnostics
  int variant = 0;         // index of the group's variant being played
  std::uint64_t ownerId = kNoOwner;
  std::optional<glm::vec3> position;  // absent = not positioned (no pan, no distance fade)
  bool following = false;             // the position will be updated while it plays
  float volume = 1.0f;                // [0..1], before the master gain
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Uploads a buffer once at start-up; the id is used to start voices of it.
  virtual BufferId AddBuffer(const SoundBuffer& buffer) = 0;
  // False for an output that never plays a sample: its buffers need only their lengths.
  virtual bool PlaysSamples() const { return true; }
  // False when the voice could not start (e.g. every channel is busy); nothing then plays.
  virtual bool StartVoice(const VoiceStart& start) = 0;
  // Stopping a voice that has ended or was never started does nothing.
  virtual void StopVoice(VoiceId voice) = 0;
  virtual void MoveVoice(VoiceId voice, glm::vec3 position) = 0;
  virtual bool IsVoicePlaying(VoiceId voice) const = 0;

  virtual void SetListener(glm::vec3 position, glm::vec3 forward) = 0;
  virtual void SetSpatial(const SpatialSettings& spatial) = 0;
  virtual void SetMasterGain(float gain) = 0;  // linear [0..1]
  // Once per frame: notices voices that have ended.
  virtual void Update() = 0;
};

// Where a positioned sound sits for the listener: direction on the ground plane and distance fade.
struct SpatialMix {
  float angle = 0.0f;        // [deg] 0..360: 0 ahead, 90 to the right, 180 behind, 270 to the left
  float attenuation = 0.0f;  // [0..1] 0 = full volume (within minDistance), 1 = silent (maxDistance and beyond)
};

// The direction is taken on the horizontal (x, z) plane, the distance in 3D. The listener's forward
// need not be normalised; a vertical or zero forward counts as looking along -z.
SpatialMix ComputeSpatialMix(glm::vec3 listenerPosition, glm::vec3 listenerForward, glm::vec3 source,
                             const SpatialSettings& spatial);

}  // namespace platform
