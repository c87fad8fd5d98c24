/*
 * Simulates playback against a clock: a voice is a map entry with a computed end time. StartVoice
 * adds the entry, StopVoice or Update removes it, and each of them writes its event through
 * Record. A voice past its end time stops counting as playing at once, but its entry stays until
 * Update writes the Finish record.
 */
#include "platform/audio/RecordingBackend.h"

#include <algorithm>

namespace platform {

RecordingBackend::RecordingBackend(std::function<double()> clock) : clock_(std::move(clock)) {}

BufferId RecordingBackend::AddBuffer(const SoundBuffer& buffer) {
  bufferDurations_.push_back(buffer.Duration());
  // The id is the index into bufferDurations_, which only grows, so ids stay valid.
  return bufferDurations_.size() - 1;
}

bool RecordingBackend::StartVoice(const VoiceStart& start) {
  if (start.buffer >= bufferDurations_.size() || voices_.contains(start.voice)) return false;
  // The end is fixed at the start: a 1.5 s buffer started at 10 s ends at 11.5 s.
  Voice voice{start, std::string(start.group), Now() + bufferDurations_[start.buffer], start.position};
  voice.start.group = {};  // the caller's text may not outlive the call; `group` keeps a copy
  const auto [where, inserted] = voices_.emplace(start.voice, std::move(voice));
  Record(AudioRecord::Kind::Play, start.voice, where->second);
  return inserted;
}

void RecordingBackend::StopVoice(VoiceId id) {
  const auto found = voices_.find(id);
  if (found == voices_.end()) return;
  // Recorded before the erase, because the record is filled from the entry.
  Record(AudioRecord::Kind::Stop, id, found->second);
  voices_.erase(found);
}

void RecordingBackend::MoveVoice(VoiceId id, glm::vec3 position) {
  const auto found = voices_.find(id);
  if (found != voices_.end()) found->second.position = position;
}

bool RecordingBackend::IsVoicePlaying(VoiceId id) const {
  const auto found = voices_.find(id);
  return found != voices_.end() && Now() < found->second.endTime;
}

void RecordingBackend::SetListener(glm::vec3 position, glm::vec3 forward) {
  listenerPosition_ = position;
  listenerForward_ = forward;
}

void RecordingBackend::Update() {
  const double now = Now();
  // Finish records go out in start order, so that a run's records do not depend on hashing.
  std::vector<VoiceId> ended;
  // Ids are collected first, since erasing inside this loop would invalidate its iterator.
  for (const auto& [id, voice] : voices_) {
    if (now >= voice.endTime) ended.push_back(id);
  }
  std::sort(ended.begin(), ended.end());
  for (VoiceId id : ended) {
    Record(AudioRecord::Kind::Finish, id, voices_.at(id));
    voices_.erase(id);
  }
  // Raised last, so the Finish records above carry the number of earlier updates.
  ++frame_;
}

std::vector<AudioRecord> RecordingBackend::Plays() const {
  std::vector<AudioRecord> plays;
  std::copy_if(records_.begin(), records_.end(), std::back_inserter(plays),
               [](const AudioRecord& record) { return record.kind == AudioRecord::Kind::Play; });
  return plays;
}

std::vector<std::string> RecordingBackend::PlayedGroups() const {
  std::vector<std::string> groups;
  for (const AudioRecord& record : records_) {
    if (record.kind == AudioRecord::Kind::Play) groups.push_back(record.group);
  }
  return groups;
}

std::optional<glm::vec3> RecordingBackend::VoicePosition(VoiceId id) const {
  const auto found = voices_.find(id);
  if (found == voices_.end()) return std::nullopt;
  return found->second.position;
}

void RecordingBackend::Record(AudioRecord::Kind kind, VoiceId id, const Voice& voice) {
  // At 2000 records the oldest 1000 go in one step, so the remaining ones are shifted once per
  // 1000 records and not on each new one.
  if (records_.size() >= kMaxRecords)
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(kMaxRecords / 2));
  // Grown by doubling, but never past the cap (doubling went on to 32,768 records, 60 % more memory).
  if (records_.size() == records_.capacity() && records_.capacity() < kMaxRecords)
    records_.reserve(std::min(kMaxRecords, std::max<std::size_t>(64, 2 * records_.capacity())));
  // Position and master gain are those of this moment, so a Stop can differ from its Play. A
  // volume of 0.5 under a master gain of 0.5 is recorded as 0.25.
  records_.push_back(AudioRecord{kind, id, voice.group, voice.start.variant, voice.start.ownerId, voice.position,
                                 voice.start.following, voice.start.volume * masterGain_, frame_, Now()});
}

}  // namespace platform
