// The headless sound backend's record stays bounded in a long run and keeps the latest plays.
#include "platform/audio/RecordingBackend.h"
#include "platform/audio/SoundBank.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(RecordingBackend, ALongRunKeepsOnlyTheLatestRecords) {
  RecordingBackend backend;
  SoundBuffer buffer;
  buffer.sampleRate = 44100;
  buffer.samples.assign(441, 0);
  const BufferId id = backend.AddBuffer(buffer);
  const size_t plays = RecordingBackend::kMaxRecords * 3 + 7;
  std::string group;
  for (size_t i = 0; i < plays; ++i) {
    group = "g" + std::to_string(i);
    VoiceStart start;
    start.voice = static_cast<VoiceId>(i + 1);
    start.buffer = id;
    start.group = group;
    ASSERT_TRUE(backend.StartVoice(start));
    backend.StopVoice(start.voice);
  }
  const std::vector<AudioRecord>& records = backend.Records();
  EXPECT_LE(records.size(), RecordingBackend::kMaxRecords);
  EXPECT_GE(records.size(), RecordingBackend::kMaxRecords / 2);
  EXPECT_LE(records.capacity(), RecordingBackend::kMaxRecords) << "the storage stays within the cap too";
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().group, "g" + std::to_string(plays - 1));
  EXPECT_EQ(records.back().kind, AudioRecord::Kind::Stop);
}

// The recorder plays nothing, so a buffer kept without its samples ends on its length like a rendered one.
TEST(RecordingBackend, AVoiceOfAnUnrenderedBufferEndsAfterItsLength) {
  double now = 0.0;
  RecordingBackend backend([&now] { return now; });
  EXPECT_FALSE(backend.PlaysSamples());
  const BufferId id = backend.AddBuffer(SoundBuffer{{}, 1000, 500});  // 0.5 s
  VoiceStart start;
  start.voice = 1;
  start.buffer = id;
  start.group = "hum";
  ASSERT_TRUE(backend.StartVoice(start));
  now = 0.49;
  backend.Update();
  EXPECT_TRUE(backend.IsVoicePlaying(1));
  now = 0.51;
  backend.Update();
  EXPECT_FALSE(backend.IsVoicePlaying(1));
  ASSERT_FALSE(backend.Records().empty());
  EXPECT_EQ(backend.Records().back().kind, AudioRecord::Kind::Finish);
}

}  // namespace
}  // namespace platform
