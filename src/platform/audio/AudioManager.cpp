/*
 * Turns a request for a group name into a voice on the backend and keeps a list of the voices it
 * started, so that they can be stopped, moved or released by owner. The constructor uploads the
 * variants first; the play calls then all go through Start, which picks a variant, numbers the
 * voice and lists it only if the backend accepts it. Update lets the backend advance, drops ended
 * voices from the list, then moves those that still follow something.
 */
#include "platform/audio/AudioManager.h"

#include <algorithm>
#include <cassert>

#include "platform/runtime/Log.h"

namespace platform {

AudioManager::AudioManager(SoundBank bank, std::unique_ptr<AudioBackend> backend, RandomRange random)
    : bank_(std::move(bank)), backend_(std::move(backend)), random_(std::move(random)) {
  assert(backend_ && "AudioManager needs a backend");
  for (const SoundGroup& group : bank_.Groups()) {
    // The entry is made even for a group without variants, so buffers_.at in Start finds each
    // group of the bank. Ids are added in variant order, so a variant number indexes them
    // directly.
    std::vector<BufferId>& ids = buffers_[group.name];
    for (const SoundBuffer& buffer : group.variants) ids.push_back(backend_->AddBuffer(buffer));
  }
  backend_->SetSpatial(bank_.Spatial());
  backend_->SetMasterGain(mixer_.MasterGain());
  // The listener hears only later changes, hence the gain pushed by hand just before.
  mixer_.SetChangeListener([this](std::string_view name, float) {
    if (name == AudioMixer::kMasterVolume) backend_->SetMasterGain(mixer_.MasterGain());
  });
}

// Members outlive the destructor body, so the backend still exists to take these stops.
AudioManager::~AudioManager() { StopEverything(); }

VoiceId AudioManager::Play(std::string_view group, std::uint64_t ownerId) {
  return Start(group, ownerId, std::nullopt, {});
}

VoiceId AudioManager::PlayAt(std::string_view group, glm::vec3 position, std::uint64_t ownerId) {
  return Start(group, ownerId, position, {});
}

VoiceId AudioManager::PlayFollowing(std::string_view group, std::uint64_t ownerId, PositionProvider position) {
  assert(position && "PlayFollowing needs a position provider");
  // Asked once here so that the voice starts in the right place instead of waiting for the next
  // Update.
  const std::optional<glm::vec3> start = position ? position() : std::nullopt;
  // An object that is already gone cannot be followed: the sound plays where nothing moves it.
  if (!start) return Start(group, ownerId, std::nullopt, {});
  return Start(group, ownerId, start, std::move(position));
}

VoiceId AudioManager::Start(std::string_view group, std::uint64_t ownerId, std::optional<glm::vec3> position,
                            PositionProvider follow) {
  if (group.empty()) return 0;
  const SoundGroup* sound = bank_.Find(group);
  if (sound == nullptr) {
    if (warnedNames_.emplace(group).second) {
      LogWarn("Audio: no sound group named \"" + std::string(group) + "\"; nothing plays");
    }
    return 0;
  }
  const std::vector<BufferId>& ids = buffers_.at(sound->name);
  int variant = 0;
  if (ids.size() > 1) {
    const int count = static_cast<int>(ids.size());
    // The clamp keeps a draw inside the list: with 3 variants a draw of 3 becomes 2. Without a
    // random source variant 0 plays.
    variant = std::clamp(random_ ? random_(0, count) : 0, 0, count - 1);
  }

  VoiceStart start;
  // The number is used up even when the backend refuses the voice. Counting starts at 1 because 0
  // means that nothing plays.
  start.voice = nextVoice_++;
  start.buffer = ids[static_cast<std::size_t>(variant)];
  start.group = sound->name;
  start.variant = variant;
  start.ownerId = ownerId;
  start.position = position;
  start.following = static_cast<bool>(follow);
  start.volume = sound->volume;
  if (!backend_->StartVoice(start)) return 0;
  voices_.push_back(Voice{start.voice, sound->name, ownerId, std::move(follow)});
  return start.voice;
}

template <typename Predicate>
void AudioManager::StopWhere(Predicate predicate) {
  // Stopped in start order; the list is rebuilt first so that a backend call cannot see it half-edited.
  std::vector<VoiceId> stopped;
  std::erase_if(voices_, [&](const Voice& voice) {
    if (!predicate(voice)) return false;
    stopped.push_back(voice.id);
    return true;
  });
  for (VoiceId id : stopped) backend_->StopVoice(id);
}

void AudioManager::Stop(std::string_view group, std::uint64_t ownerId) {
  if (ownerId == kNoOwner) return;
  StopWhere([&](const Voice& voice) { return voice.ownerId == ownerId && voice.group == group; });
}

void AudioManager::StopAll(std::uint64_t ownerId) {
  if (ownerId == kNoOwner) return;
  StopWhere([&](const Voice& voice) { return voice.ownerId == ownerId; });
}

void AudioManager::StopEverything() {
  StopWhere([](const Voice&) { return true; });
}

void AudioManager::ReleaseOwner(std::uint64_t ownerId) {
  if (ownerId == kNoOwner) return;
  for (Voice& voice : voices_) {
    // Only the provider goes; the voice keeps its owner id, so Stop and StopAll still reach it.
    if (voice.ownerId == ownerId) voice.follow = {};
  }
}

void AudioManager::SetListener(glm::vec3 position, glm::vec3 forward) { backend_->SetListener(position, forward); }

void AudioManager::Update() {
  backend_->Update();
  // Ended voices leave before the loop below, so their providers are not asked again.
  std::erase_if(voices_, [&](const Voice& voice) { return !backend_->IsVoicePlaying(voice.id); });
  for (Voice& voice : voices_) {
    if (!voice.follow) continue;
    if (const std::optional<glm::vec3> position = voice.follow()) {
      backend_->MoveVoice(voice.id, *position);
    } else {
      voice.follow = {};  // its object is gone: the sound stays where it last was
    }
  }
}

bool AudioManager::IsPlaying(VoiceId voice) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; }) &&
         backend_->IsVoicePlaying(voice);
}

}  // namespace platform
