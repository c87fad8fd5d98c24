#include "platform/anim/Animator.h"
#include "platform/audio/AudioManager.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/content/Content.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/haptics/Haptics.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace platform;

namespace {

JsonCursor Cursor(const char* text) {
  // Parsed documents stay alive until the process ends, and unique_ptr keeps each at a fixed
  // address while the vector grows, so a cursor into an earlier document stays usable.
  static std::vector<std::unique_ptr<nlohmann::json>> keep;
  keep.push_back(std::make_unique<nlohmann::json>(nlohmann::json::parse(text)));
  return JsonCursor(*keep.back(), std::make_shared<std::string>("fx/test.json"), "");
}

// A character with a model (animator) and a burst child (particles), audio recorded, haptics headless.
class FeedbackPlayerTest : public ::testing::Test {
 protected:
  FeedbackPlayerTest() {
    SoundBank bank;
    bank.Add(SoundGroup{"freeze", 1.0f, {SoundBuffer{std::vector<std::int16_t>(44100, 0), 44100}}});
    auto backend = std::make_unique<RecordingBackend>([this] { return engine.GetTime().time; });
    recording = backend.get();
    audio = &engine.AddService(
        std::make_unique<AudioManager>(std::move(bank), std::move(backend), [](int lower, int) { return lower; }));
    haptics = &engine.AddService(std::make_unique<Haptics>(engine));
    engine.AddSystem(haptics);

    character = &engine.CreateObject("Char");
    character->GetTransform().SetPosition({4, 0, 2});
    GameObject& model = engine.CreateObject("Model", &character->GetTransform());
    animator = &model.AddComponent<Animator>();
    GameObject& burst = engine.CreateObject("Burst", &character->GetTransform());
    particles = &burst.AddComponent<ParticleSystem>();
    particles->settings.lifetime = {5.0f, 5.0f};
    player = &character->AddComponent<FeedbackPlayer>();
  }
  Engine engine;
  RecordingBackend* recording = nullptr;
  AudioManager* audio = nullptr;
  Haptics* haptics = nullptr;
  GameObject* character = nullptr;
  Animator* animator = nullptr;
  ParticleSystem* particles = nullptr;
  FeedbackPlayer* player = nullptr;
};

}  // namespace

TEST_F(FeedbackPlayerTest, PlaysEachKindOfEffectOnce) {
  player->effects = ParseFeedbackEffects(Cursor(R"([
    {"kind": "sound", "name": "freeze", "mode": "at"},
    {"kind": "particles", "target": "Burst", "count": 12},
    {"kind": "animation", "target": "Model", "name": "Attack"},
    {"kind": "punch", "punch": 0.5, "duration": 0.2, "vibrato": 1},
    {"kind": "vibration", "name": "Hard"}
  ])"));
  player->Initialize();
  EXPECT_EQ(player->ReadyEffectCount(), 5u);
  // None of the effects has a delay, so all five act inside this call and can be checked before a
  // frame has run.
  player->PlayFeedbacks();

  const std::vector<AudioRecord> plays = recording->Plays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].group, "freeze");
  EXPECT_EQ(plays[0].ownerId, character->Id());
  ASSERT_TRUE(plays[0].position.has_value());
  EXPECT_EQ(*plays[0].position, glm::vec3(4, 0, 2));
  EXPECT_EQ(particles->ParticleCount(), 12u);
  EXPECT_TRUE(animator->IsTriggerSet("Attack"));
  ASSERT_EQ(haptics->Records().size(), 1u);
  EXPECT_EQ(haptics->Records()[0].preset, "Hard");

  // The punch swells the scale and settles back on it.
  engine.Frame(0.05);
  // Two frames reach 0.1 s, halfway through the 0.2 s punch. The five after that reach 0.35 s,
  // past its end, where the scale must be 1 again.
  engine.Frame(0.05);
  EXPECT_GT(character->GetTransform().LocalScale().x, 1.05f);
  for (int i = 0; i < 5; ++i) engine.Frame(0.05);
  EXPECT_FLOAT_EQ(character->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(FeedbackPlayerTest, StopUndoesWhatIsUnderWay) {
  player->effects = ParseFeedbackEffects(Cursor(R"([
    {"kind": "sound", "name": "freeze"},
    {"kind": "particles", "target": "Burst"},
    {"kind": "animation", "target": "Model", "name": "Attack"},
    {"kind": "punch", "punch": [0.4, 0.4, 0.4], "duration": 1.0}
  ])"));
  // This effect has no count, so it starts the system itself; looping keeps the emission going
  // until something stops it.
  particles->settings.looping = true;
  particles->settings.rateOverTime = 50.0f;
  player->PlayFeedbacks();  // initialises first
  for (int i = 0; i < 5; ++i) engine.Frame(0.05);
  EXPECT_TRUE(particles->IsEmitting());
  const size_t live = particles->ParticleCount();
  EXPECT_GT(live, 0u);
  // Stop comes 0.25 s into a punch of 1 s. The scale must be back at exactly 1 at once, without
  // another frame to settle in.
  player->StopFeedbacks();
  EXPECT_FALSE(particles->IsEmitting());
  EXPECT_EQ(particles->ParticleCount(), live);  // live ones fade out by themselves
  EXPECT_FALSE(animator->IsTriggerSet("Attack"));
  EXPECT_EQ(character->GetTransform().LocalScale(), glm::vec3(1.0f));
  EXPECT_EQ(audio->PlayingCount(), 0u);
  // A stop as the last record shows that the sound was cut off and did not simply run out.
  EXPECT_EQ(recording->Records().back().kind, AudioRecord::Kind::Stop);
}

TEST_F(FeedbackPlayerTest, DelayedEffectWaitsAndStopCancelsIt) {
  player->effects = ParseFeedbackEffects(Cursor(R"([{"kind": "vibration", "name": "Light", "delay": 0.5}])"));
  player->PlayFeedbacks();
  EXPECT_TRUE(haptics->Records().empty());
  // Six frames reach 0.6 s, past the delay of 0.5 s. The second play is stopped after 0.1 s, and
  // the ten frames that follow would have covered its delay too, so a count still at 1 means the
  // waiting effect was dropped.
  for (int i = 0; i < 6; ++i) engine.Frame(0.1);
  ASSERT_EQ(haptics->Records().size(), 1u);
  player->PlayFeedbacks();
  engine.Frame(0.1);
  player->StopFeedbacks();
  for (int i = 0; i < 10; ++i) engine.Frame(0.1);
  EXPECT_EQ(haptics->Records().size(), 1u);
}

TEST_F(FeedbackPlayerTest, BadTargetsAreReportedOnceAndSkipped) {
  player->effects = ParseFeedbackEffects(Cursor(R"([
    {"kind": "particles", "target": "Nope"},
    {"kind": "animation", "target": "Burst", "name": "Attack"},
    {"kind": "vibration", "name": "Medium"}
  ])"));
  // Has to exist before Initialize, which writes the messages.
  LogCapture log;
  player->Initialize();
  EXPECT_TRUE(log.Contains("feedback on 'Char', effect 0 (particles): no object at 'Nope'"));
  EXPECT_TRUE(log.Contains("feedback on 'Char', effect 1 (animation): 'Burst' has no animator"));
  EXPECT_EQ(player->ReadyEffectCount(), 1u);
  // Two plays give two vibrations but no further log lines, so the failed targets are neither
  // retried aloud nor allowed to block the effect after them.
  player->PlayFeedbacks();
  player->PlayFeedbacks();
  EXPECT_EQ(haptics->Records().size(), 2u);
  EXPECT_EQ(log.Count("feedback on 'Char'"), 2);
}

TEST_F(FeedbackPlayerTest, TargetPathsClimbToTheParent) {
  GameObject& fxChild = engine.CreateObject("Fx", &character->GetTransform());
  auto& childPlayer = fxChild.AddComponent<FeedbackPlayer>();
  childPlayer.effects =
      ParseFeedbackEffects(Cursor(R"([{"kind": "animation", "target": "../Model", "name": "Frozen"}])"));
  childPlayer.PlayFeedbacks();
  EXPECT_TRUE(animator->IsTriggerSet("Frozen"));
}

TEST(FeedbackEffects, BadContentNamesTheField) {
  // The last case uses a field that a sound needs but particles reject, so the known fields depend
  // on the kind. A delay may be 0, a duration may not.
  const std::pair<const char*, const char*> cases[] = {
      {R"([{"kind": "smell"}])", "fx/test.json: /0/kind: "},
      {R"([{"kind": "sound"}])", "/0/name: missing field"},
      {R"([{"kind": "sound", "name": "a", "mode": "near"}])", "/0/mode: "},
      {R"([{"kind": "punch", "duration": 0}])", "/0/duration: expected a value > 0"},
      {R"([{"kind": "vibration", "name": "Hard", "delay": -1}])", "/0/delay: expected a value >= 0"},
      {R"([{"kind": "particles", "count": 3, "name": "x"}])", "/0/name: unknown field"},
  };
  for (const auto& [text, expected] : cases) {
    // Stays empty if nothing is thrown, and then the search below fails, so bad content that
    // parses quietly fails the test as well.
    std::string error;
    try {
      ParseFeedbackEffects(Cursor(text));
    } catch (const ContentError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(expected), std::string::npos) << text << " gave: " << error;
  }
}
