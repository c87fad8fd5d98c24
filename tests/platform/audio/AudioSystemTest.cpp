#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingBackend.h"

namespace platform {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class AudioSystemTest : public testing::Test {
 protected:
  AudioSystemTest() {
    SoundBank bank;
    bank.Add(SoundGroup{"hum", 1.0f, {SoundBuffer{std::vector<std::int16_t>(1000, 1), 1000}}});  // 1 s
    auto backend = std::make_unique<RecordingBackend>([this] { return engine.GetTime().time; });
    recorder = backend.get();
    // The manager is added first because AudioSystem is built with a reference to it.
    audio = &engine.AddService(
        std::make_unique<AudioManager>(std::move(bank), std::move(backend), [](int lower, int) { return lower; }));
    system = &engine.AddService(std::make_unique<AudioSystem>(*audio));
    engine.AddSystem(system);
  }

  Engine engine;
  RecordingBackend* recorder = nullptr;
  AudioManager* audio = nullptr;
  AudioSystem* system = nullptr;
};

TEST_F(AudioSystemTest, FollowingSoundMovesWithItsObjectEachFrame) {
  GameObject& candle = engine.CreateObject("Candle");
  candle.GetTransform().SetPosition({1, 0, 2});
  const VoiceId follow = PlayFollowingObject(*audio, "hum", candle);
  const VoiceId fixed = PlayAtObject(*audio, "hum", candle);
  // The object's id becomes the owner id, which is how the stop helpers find an object's voices.
  EXPECT_EQ(recorder->Plays()[0].ownerId, candle.Id());
  EXPECT_EQ(recorder->Plays()[1].position, glm::vec3(1, 0, 2));

  candle.GetTransform().SetPosition({4, 0, 2});
  // One frame carries the move to the following voice, while the one started by PlayAtObject stays
  // where the object was at the time.
  engine.Frame(kFrame);
  EXPECT_EQ(recorder->VoicePosition(follow), glm::vec3(4, 0, 2));
  EXPECT_EQ(recorder->VoicePosition(fixed), glm::vec3(1, 0, 2));
}

// The voice must outlive its object: after the release it stays at the last known position and
// ends by its own length, not with the object.
TEST_F(AudioSystemTest, ReleasedObjectsSoundsPlayOutWhereItWas) {
  GameObject& king = engine.CreateObject("IceKing");
  king.GetTransform().SetPosition({3, 0, 3});
  const VoiceId follow = PlayFollowingObject(*audio, "hum", king);
  engine.Frame(kFrame);
  engine.Destroy(king);
  engine.Frame(kFrame);  // released at the end of this frame
  engine.Frame(kFrame);  // the provider must not be asked any more
  EXPECT_TRUE(audio->IsPlaying(follow));
  EXPECT_EQ(recorder->VoicePosition(follow), glm::vec3(3, 0, 3));

  // Sixty frames of 1/60 s add a full second to the frames already run, which takes the clock past
  // the hum's 1 s.
  for (int i = 0; i < 60; ++i) engine.Frame(kFrame);
  EXPECT_FALSE(audio->IsPlaying(follow));
  EXPECT_EQ(recorder->Records().back().kind, AudioRecord::Kind::Finish);
}

TEST_F(AudioSystemTest, StopAtObjectReachesOnlyThatObject) {
  GameObject& a = engine.CreateObject("A");
  GameObject& b = engine.CreateObject("B");
  // One voice is merely owned and the other also has a position. Stopping by object works for both
  // kinds.
  const VoiceId atA = PlayOwnedBy(*audio, "hum", a);
  const VoiceId atB = PlayAtObject(*audio, "hum", b);
  StopAtObject(*audio, "hum", a);
  EXPECT_FALSE(audio->IsPlaying(atA));
  EXPECT_TRUE(audio->IsPlaying(atB));
  StopAllAtObject(*audio, b);
  EXPECT_FALSE(audio->IsPlaying(atB));
}

}  // namespace
}  // namespace platform
