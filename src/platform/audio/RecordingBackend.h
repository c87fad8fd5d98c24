#pragma once
// The silent backend of headless runs: plays nothing and records every start, stop and natural end of
// a voice, in order, so that tests and the headless host can check what would have been heard.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace platform {

struct AudioRecord {
  enum class Kind {
    Play,    // a voice started
    Stop,    // a voice was stopped before its end
    Finish,  // a voice played to its end (noticed in Update)
  };
  Kind kind = Kind::Play;
  VoiceId voice = 0;
  std::string group;
  int variant = 0;
  std::uint64_t ownerId = kNoOwner;
  std::optional<glm::vec3> position;  // where it started; for Stop/Finish where it was last
  bool following = false;
  float gain = 1.0f;        // voice volume times the master gain when the record was made
  std::uint64_t frame = 0;  // number of Update calls before the record
  double time = 0.0;        // [s] from the clock
};

class RecordingBackend : public AudioBackend {
 public:
  // `clock` gives the current time in seconds (the engine's game clock in the headless host); a voice
  // ends once its buffer's duration has passed on it. Without a clock time stays at 0 and voices play
  // until they are stopped.
  explicit RecordingBackend(std::function<double()> clock = {});

  BufferId AddBuffer(const SoundBuffer& buffer) override;
  bool PlaysSamples() const override { return false; }  // only each buffer's duration is read
  bool StartVoice(const VoiceStart& start) override;
  void StopVoice(VoiceId voice) override;
  void MoveVoice(VoiceId voice, glm::vec3 position) override;
  bool IsVoicePlaying(VoiceId voice) const override;
  void SetListener(glm::vec3 position, glm::vec3 forward) override;
  void SetSpatial(const SpatialSettings& spatial) override { spatial_ = spatial; }
  void SetMasterGain(float gain) override { masterGain_ = gain; }
  void Update() override;

  // What was recorded, oldest first. A long headless run keeps only the latest records: past kMaxRecords
  // the oldest half goes, so memory stays flat however many levels are played.
  static constexpr std::size_t kMaxRecords = 2000;
  const std::vector<AudioRecord>& Records() const { return records_; }
  std::vector<AudioRecord> Plays() const;         // only the Play records
  std::vector<std::string> PlayedGroups() const;  // group of each Play record, in order
  void ClearRecords() { records_.clear(); }

  // Current state.
  std::optional<glm::vec3> VoicePosition(VoiceId voice) const;  // absent when not playing or not positioned
  std::size_t PlayingCount() const { return voices_.size(); }
  float MasterGain() const { return masterGain_; }
  glm::vec3 ListenerPosition() const { return listenerPosition_; }
  glm::vec3 ListenerForward() const { return listenerForward_; }
  const SpatialSettings& Spatial() const { return spatial_; }
  std::uint64_t Frame() const { return frame_; }

 private:
  struct Voice {
    VoiceStart start;
    std::string group;
    double endTime;
    std::optional<glm::vec3> position;
  };
  double Now() const { return clock_ ? clock_() : 0.0; }
  void Record(AudioRecord::Kind kind, VoiceId id, const Voice& voice);

  std::function<double()> clock_;
  std::vector<double> bufferDurations_;
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<AudioRecord> records_;
  glm::vec3 listenerPosition_{0.0f};
  glm::vec3 listenerForward_{0.0f, 0.0f, -1.0f};
  SpatialSettings spatial_;
  float masterGain_ = 1.0f;
  std::uint64_t frame_ = 0;
};

}  // namespace platform
