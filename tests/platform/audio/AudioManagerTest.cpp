#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/AudioManager.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/runtime/Log.h"

namespace platform {
namespace {

SoundGroup MakeGroup(const std::string& name, std::vector<double> variantSeconds, float volume = 1.0f) {
  SoundGroup group;
  group.name = name;
  group.volume = volume;
  for (double seconds : variantSeconds) {
    group.variants.push_back(
        SoundBuffer{std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000), 1000), 1000});
  }
  return group;
}

// A manager over a recording backend, with a hand-set clock and a scripted random draw.
class AudioManagerTest : public testing::Test {
 protected:
  // The lambdas capture this and read the fixture's fields at each call, so a test changes the
  // time or the next draw just by assigning now or nextDraw.
  AudioManagerTest() {
    SoundBank bank;
    bank.Add(MakeGroup("coin", {0.1}));
    bank.Add(MakeGroup("freeze", {0.5}, 0.8f));
    bank.Add(MakeGroup("footstep", {0.2, 0.2, 0.2}));
    auto backend = std::make_unique<RecordingBackend>([this] { return now; });
    // Taken before the move below, which leaves the unique_ptr null.
    recorder = backend.get();
    manager = std::make_unique<AudioManager>(std::move(bank), std::move(backend), [this](int lower, int upper) {
      // The bounds are logged so that a test can check what range was asked for. The scripted
      // answer is returned as it is, so a test must choose one that fits the group's variants.
      draws.emplace_back(lower, upper);
      return nextDraw;
    });
  }

  double now = 0.0;
  int nextDraw = 0;
  std::vector<std::pair<int, int>> draws;
  // Not owned: it points at the backend handed to the manager and must not be used after the
  // manager is gone.
  RecordingBackend* recorder = nullptr;
  // Declared last and so destroyed first, while the clock and draw list that its lambdas refer to
  // still exist.
  std::unique_ptr<AudioManager> manager;
};

TEST_F(AudioManagerTest, RecordsPlaysInOrderWithPositionAndOwner) {
  manager->Play("coin");
  now = 0.25;
  manager->PlayAt("freeze", {1, 2, 3}, 7);
  manager->Play("coin", 9);

  const std::vector<AudioRecord> plays = recorder->Plays();
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(recorder->PlayedGroups(), (std::vector<std::string>{"coin", "freeze", "coin"}));
  EXPECT_FALSE(plays[0].position.has_value());
  EXPECT_EQ(plays[0].ownerId, kNoOwner);
  EXPECT_DOUBLE_EQ(plays[0].time, 0.0);
  EXPECT_EQ(plays[1].position, glm::vec3(1, 2, 3));
  EXPECT_EQ(plays[1].ownerId, 7u);
  EXPECT_FLOAT_EQ(plays[1].gain, 0.8f);  // the group's volume
  EXPECT_DOUBLE_EQ(plays[1].time, 0.25);
  EXPECT_FALSE(plays[2].position.has_value());
  EXPECT_EQ(plays[2].ownerId, 9u);
  // Voice ids grow in start order.
  EXPECT_LT(plays[0].voice, plays[1].voice);
}

// Id 0 means that nothing was started, and all three ways of playing return it for a name the bank
// lacks.
TEST_F(AudioManagerTest, UnknownGroupWarnsOncePerNameAndPlaysNothing) {
  LogCapture log;
  EXPECT_EQ(manager->Play("nosuch"), 0u);
  EXPECT_EQ(manager->PlayAt("nosuch", {0, 0, 0}, 3), 0u);
  EXPECT_EQ(manager->PlayFollowing("other", 3, [] { return glm::vec3(0.0f); }), 0u);

  EXPECT_TRUE(recorder->Records().empty());
  // The name was asked for twice, through Play and then PlayAt, so the memory of names already
  // warned about is shared between the two.
  EXPECT_EQ(log.Count("\"nosuch\""), 1);
  EXPECT_EQ(log.Count("\"other\""), 1);
  EXPECT_EQ(log.CountAtLeast(LogLevel::Warn), 2);
}

// An empty name gives 0 like an unknown one, but without the warning, so a caller may leave a
// sound name unset.
TEST_F(AudioManagerTest, EmptyGroupNamePlaysNothingSilently) {
  LogCapture log;
  EXPECT_EQ(manager->Play(""), 0u);
  EXPECT_TRUE(recorder->Records().empty());
  EXPECT_EQ(log.CountAtLeast(LogLevel::Warn), 0);
}

// The lookup is case-sensitive, and the empty name that plays silently is still not a group.
TEST_F(AudioManagerTest, HasGroupNamesOnlyBankGroups) {
  EXPECT_TRUE(manager->HasGroup("coin"));
  EXPECT_FALSE(manager->HasGroup("Coin"));
  EXPECT_FALSE(manager->HasGroup(""));
}

TEST_F(AudioManagerTest, StopAllStopsOnlyThatOwnersSounds) {
  // The four voices cover owner 1 twice with different groups, another owner, and no owner at all.
  const VoiceId a = manager->PlayAt("freeze", {0, 0, 0}, 1);
  const VoiceId b = manager->Play("coin", 1);
  const VoiceId c = manager->PlayAt("freeze", {5, 0, 0}, 2);
  const VoiceId d = manager->Play("freeze");

  manager->StopAll(1);

  EXPECT_FALSE(manager->IsPlaying(a));
  EXPECT_FALSE(manager->IsPlaying(b));
  EXPECT_TRUE(manager->IsPlaying(c));
  EXPECT_TRUE(manager->IsPlaying(d));
  std::vector<VoiceId> stopped;
  for (const AudioRecord& record : recorder->Records()) {
    if (record.kind == AudioRecord::Kind::Stop) stopped.push_back(record.voice);
  }
  // Comparing the whole list shows the stops come in start order and that no stop was recorded for
  // the other two voices.
  EXPECT_EQ(stopped, (std::vector<VoiceId>{a, b}));
}

// A voice is stopped only if both group and owner match. Each of the three survivors differs from
// the stopped one in just one of them.
TEST_F(AudioManagerTest, StopGroupAtOwnerLeavesOtherGroupsAndOwners) {
  const VoiceId mine = manager->PlayAt("freeze", {0, 0, 0}, 1);
  const VoiceId myCoin = manager->Play("coin", 1);
  const VoiceId elsewhere = manager->PlayAt("freeze", {0, 0, 0}, 2);
  const VoiceId unowned = manager->Play("freeze");

  manager->Stop("freeze", 1);

  EXPECT_FALSE(manager->IsPlaying(mine));
  EXPECT_TRUE(manager->IsPlaying(myCoin));
  EXPECT_TRUE(manager->IsPlaying(elsewhere));
  EXPECT_TRUE(manager->IsPlaying(unowned));
}

// kNoOwner is not a wildcard and does not select the unowned voices either: stopping by it leaves
// them playing. StopEverything is what reaches them.
TEST_F(AudioManagerTest, NoOwnerNamesNoObject) {
  const VoiceId unowned = manager->Play("freeze");
  manager->StopAll(kNoOwner);
  manager->Stop("freeze", kNoOwner);
  EXPECT_TRUE(manager->IsPlaying(unowned));
  manager->StopEverything();
  EXPECT_FALSE(manager->IsPlaying(unowned));
  EXPECT_EQ(manager->PlayingCount(), 0u);
}

TEST_F(AudioManagerTest, FollowingSoundMovesWithItsObjectAndStaysWhenItIsGone) {
  std::optional<glm::vec3> object = glm::vec3(0, 0, 0);
  // The provider returns an optional position, where an empty one means that the object is gone.
  const VoiceId follow = manager->PlayFollowing("freeze", 4, [&] { return object; });
  const VoiceId fixed = manager->PlayAt("freeze", *object, 4);
  ASSERT_NE(follow, 0u);
  EXPECT_TRUE(recorder->Plays()[0].following);
  EXPECT_FALSE(recorder->Plays()[1].following);

  object = glm::vec3(3, 0, 1);
  // The new position reaches the voice here, when Update asks the provider. The voice started with
  // PlayAt has no provider and stays at the origin.
  manager->Update();
  EXPECT_EQ(recorder->VoicePosition(follow), glm::vec3(3, 0, 1));
  EXPECT_EQ(recorder->VoicePosition(fixed), glm::vec3(0, 0, 0));

  // With no position to read, the voice keeps its last one, (3, 0, 1), and plays on instead of
  // being stopped or moved to the origin.
  object.reset();
  manager->Update();
  EXPECT_TRUE(manager->IsPlaying(follow));
  EXPECT_EQ(recorder->VoicePosition(follow), glm::vec3(3, 0, 1));
}

TEST_F(AudioManagerTest, SoundsEndAfterTheirDurationAndAreForgotten) {
  const VoiceId coin = manager->Play("coin");      // 0.1 s
  const VoiceId freeze = manager->Play("freeze");  // 0.5 s
  // 0.2 lies past the coin's 0.1 s and short of the freeze's 0.5 s, so exactly one of them ends.
  now = 0.2;
  manager->Update();
  EXPECT_FALSE(manager->IsPlaying(coin));
  EXPECT_TRUE(manager->IsPlaying(freeze));
  EXPECT_EQ(manager->PlayingCount(), 1u);
  const AudioRecord& finish = recorder->Records().back();
  EXPECT_EQ(finish.kind, AudioRecord::Kind::Finish);
  EXPECT_EQ(finish.voice, coin);
  EXPECT_EQ(finish.frame, 0u);
  // Stopping a sound that has ended records nothing more.
  const std::size_t records = recorder->Records().size();
  manager->StopEverything();
  // The one extra record is the stop of the freeze, which was still playing. The coin already has
  // its Finish record.
  EXPECT_EQ(recorder->Records().size(), records + 1);
}

// A group with a single variant asks for no draw, so playing it does not advance the random
// sequence.
TEST_F(AudioManagerTest, VariantIsDrawnFromTheInjectedRandomOnlyWhenThereIsAChoice) {
  manager->Play("coin");
  EXPECT_TRUE(draws.empty());
  nextDraw = 2;
  manager->Play("footstep");
  nextDraw = 1;
  manager->Play("footstep");
  // The upper bound is exclusive: three variants give the range 0 to 3, and the draws 2 and 1 are
  // used directly as variant indexes.
  EXPECT_EQ(draws, (std::vector<std::pair<int, int>>{{0, 3}, {0, 3}}));
  EXPECT_EQ(recorder->Plays()[1].variant, 2);
  EXPECT_EQ(recorder->Plays()[2].variant, 1);
}

TEST_F(AudioManagerTest, MasterVolumeReachesTheBackend) {
  EXPECT_FLOAT_EQ(recorder->MasterGain(), 1.0f);
  manager->Mixer().SetFloat("MasterVolume", -80.0f);
  // The change passes from the mixer to the backend at once, without an Update.
  EXPECT_FLOAT_EQ(recorder->MasterGain(), 0.0f);
  manager->Play("coin");
  // The gain recorded for a play includes the master gain: the coin's volume of 1 times 0 gives 0.
  EXPECT_FLOAT_EQ(recorder->Plays().back().gain, 0.0f);
  manager->Mixer().SetFloat("MasterVolume", 0.0f);
  EXPECT_FLOAT_EQ(recorder->MasterGain(), 1.0f);
}

TEST_F(AudioManagerTest, ListenerAndSpatialSettingsReachTheBackend) {
  manager->SetListener({1, 2, 3}, {1, 0, 0});
  EXPECT_EQ(recorder->ListenerPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(recorder->ListenerForward(), glm::vec3(1, 0, 0));
  // The fixture's bank sets no spatial settings, so the backend should hold the defaults.
  EXPECT_FLOAT_EQ(recorder->Spatial().maxDistance, SpatialSettings{}.maxDistance);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Every build the project makes keeps its assertions (no NDEBUG), so a broken invariant stops a test
// run instead of passing silently.
TEST(AudioManagerDeathTest, AManagerWithoutABackendIsStoppedByItsAssertion) {
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  // The constructor runs in a child process, whose error output must contain the given text. The
  // bank and the random function are valid values, which leaves the null backend as the reason to
  // stop.
  EXPECT_DEATH(AudioManager(SoundBank{}, nullptr, [](int low, int) { return low; }), "needs a backend");
}

}  // namespace
}  // namespace platform
