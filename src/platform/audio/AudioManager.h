#pragma once
// The audio manager: plays named sound groups once (not positioned, at a position, or following an
// object), stops the groups started at an object, and owns the mixer whose "MasterVolume" it applies.
//
// Objects are named by an opaque owner id (kNoOwner = none), so that the audio layer does not depend on
// the scene. Rules:
// - An empty group name plays nothing, silently. A name that names no group plays nothing and warns
//   once per name in the engine log.
// - A group with several variants picks one with the injected random draw (lower bound inclusive,
//   upper exclusive); a group with one variant draws nothing.
// - A following sound asks its position provider every Update; a provider that returns no position
//   (its object is gone) leaves the sound where it last was. An owner that is destroyed while its
//   following sounds play must be released (ReleaseOwner; AudioSystem does it for scene objects) or
//   stopped first, or make its provider return no position.
// - Every play starts at volume factor 1 times the group's volume, default pitch, no delay.

#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SoundBank.h"

namespace platform {

class AudioManager {
 public:
  using RandomRange = std::function<int(int lowerInclusive, int upperExclusive)>;
  using PositionProvider = std::function<std::optional<glm::vec3>()>;

  // Uploads every variant of `bank` to `backend`. `random` is the engine's seeded source.
  AudioManager(SoundBank bank, std::unique_ptr<AudioBackend> backend, RandomRange random);
  ~AudioManager();
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  // Playing. Each returns the voice started, or 0 when nothing plays (unknown group, no free channel).
  VoiceId Play(std::string_view group, std::uint64_t ownerId = kNoOwner);
  VoiceId PlayAt(std::string_view group, glm::vec3 position, std::uint64_t ownerId = kNoOwner);
  VoiceId PlayFollowing(std::string_view group, std::uint64_t ownerId, PositionProvider position);

  // Stopping. kNoOwner names no object: stopping it does nothing.
  void Stop(std::string_view group, std::uint64_t ownerId);  // that group's sounds started at the owner
  void StopAll(std::uint64_t ownerId);                       // every sound started at the owner
  void StopEverything();                                     // e.g. when a scene is unloaded
  // The owner is going away: its following sounds stop asking for its position and play out where it
  // last was (their provider is dropped at once, so it may refer to the owner's memory).
  void ReleaseOwner(std::uint64_t ownerId);

  // Listener and frame.
  void SetListener(glm::vec3 position, glm::vec3 forward);
  // Once per frame: moves following sounds and forgets the ones that have ended.
  void Update();

  // Queries.
  bool HasGroup(std::string_view name) const { return bank_.Has(name); }
  bool IsPlaying(VoiceId voice) const;
  std::size_t PlayingCount() const { return voices_.size(); }
  const SoundBank& Bank() const { return bank_; }

  AudioMixer& Mixer() { return mixer_; }
  const AudioMixer& Mixer() const { return mixer_; }
  AudioBackend& Backend() { return *backend_; }

 private:
  struct Voice {
    VoiceId id;
    std::string group;
    std::uint64_t ownerId;
    PositionProvider follow;  // empty unless following
  };
  VoiceId Start(std::string_view group, std::uint64_t ownerId, std::optional<glm::vec3> position,
                PositionProvider follow);
  template <typename Predicate>
  void StopWhere(Predicate predicate);

  SoundBank bank_;
  std::unique_ptr<AudioBackend> backend_;
  RandomRange random_;
  AudioMixer mixer_;
  std::unordered_map<std::string, std::vector<BufferId>> buffers_;  // per group, one per variant
  std::set<std::string, std::less<>> warnedNames_;
  std::vector<Voice> voices_;  // in start order
  VoiceId nextVoice_ = 1;
};

}  // namespace platform
