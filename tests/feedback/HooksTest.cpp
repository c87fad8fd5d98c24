// The animation and sound hooks, and the content hook sets that put them on the game's objects.
#include "support/TempDir.h"
#include "feedback/FeedbackFixture.h"

#include "feedback/AnimationEventTriggers.h"
#include "feedback/GrassRandomHeight.h"
#include "feedback/HookSets.h"
#include "feedback/SoundTriggers.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundBank.h"
#include "platform/content/Content.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"

#include <filesystem>
#include <fstream>

namespace emberfrost::testing {
namespace {

using platform::AudioRecord;

// Exercises the hooks that turn animation events, object start and trigger contacts into sounds,
// particles and pulses, and the JSON sets that attach them. The first tests add hooks by hand, set
// their fields and read the audio and haptic recorders. TriggerSoundTest adds physics and a
// visitor that walks through a trigger. HookSetsTest writes a hooks file to a scratch folder and
// reads it back through Content. The closing tests load the shipped hooks and try an engine
// without any.
class HooksTest : public FeedbackTest {
 protected:
  std::vector<AudioRecord> Plays() const { return recorder->Plays(); }
  AnimationEventTriggerGeneral& General(const std::string& name, glm::vec3 at, bool sound3D) {
    platform::GameObject& o = engine.CreateObject(name);
    o.GetTransform().SetPosition(at);
    auto& trigger = o.AddComponent<AnimationEventTriggerGeneral>();
    trigger.playSound3D = sound3D;
    return trigger;
  }
};

TEST_F(HooksTest, PlaySoundIsTheSameGroupWithOrWithoutPositionAndNeverFollows) {
  AnimationEventTriggerGeneral& flat = General("Flat", {1, 0, 1}, false);
  AnimationEventTriggerGeneral& placed = General("Placed", {4, 0, 2}, true);
  // Both calls name the same group; only playSound3D differs, so it alone decides whether the
  // record carries a position.
  flat.PlaySound("footstep");
  placed.PlaySound("footstep");
  const std::vector<AudioRecord> plays = Plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].group, "footstep");
  EXPECT_EQ(plays[1].group, "footstep");
  EXPECT_FALSE(plays[0].position.has_value());
  ASSERT_TRUE(plays[1].position.has_value());
  EXPECT_EQ(*plays[1].position, glm::vec3(4, 0, 2));
  // The positioned sound stays where it started when its object walks on.
  placed.GetTransform().SetPosition({10, 0, 10});
  Frame();
  EXPECT_EQ(recorder->VoicePosition(plays[1].voice), glm::vec3(4, 0, 2));
}

TEST_F(HooksTest, StopSoundStopsOnlyTheGroupStartedAtItsObject) {
  AnimationEventTriggerGeneral& mine = General("Mine", {0, 0, 0}, true);
  AnimationEventTriggerGeneral& other = General("Other", {3, 0, 0}, false);
  // The order of these calls fixes the indices used below: 0 and 1 belong to mine, 2 to other, 3
  // to nobody. A stop that matched by group alone would also silence 2 and 3, and one that matched
  // by object alone would silence 1.
  mine.PlaySound("footstep");
  mine.PlaySound("grass");
  other.PlaySound("footstep");
  audio->Play("footstep");  // the same group, owned by nobody
  const std::vector<AudioRecord> plays = Plays();
  ASSERT_EQ(plays.size(), 4u);
  mine.StopSound("footstep");
  EXPECT_FALSE(audio->IsPlaying(plays[0].voice));
  EXPECT_TRUE(audio->IsPlaying(plays[1].voice));  // another group at the same object
  EXPECT_TRUE(audio->IsPlaying(plays[2].voice));
  EXPECT_TRUE(audio->IsPlaying(plays[3].voice));
}

TEST_F(HooksTest, ParticleSlotsPlayAndStopTheirSystemsAndEmptySlotsDoNothing) {
  AnimationEventTriggerGeneral& trigger = General("Candle", {0, 0, 0}, false);
  platform::GameObject& sparksObject = engine.CreateObject("Sparks", &trigger.GetTransform());
  auto& sparks = sparksObject.AddComponent<platform::ParticleSystem>();
  // 200 per second over the 0.1 s below gives about 20 particles, enough for the live count to be
  // well above zero.
  sparks.settings.rateOverTime = 200.0f;
  sparks.settings.looping = true;
  auto& child = engine.CreateObject("Embers", &sparksObject.GetTransform()).AddComponent<platform::ParticleSystem>();
  // The one filled slot. The calls on slots 1, 2 and 4 must neither fail nor reach this system.
  trigger._particle3 = &sparks;

  // Empty slots: nothing happens, nothing breaks.
  trigger.PlayParticle1();
  trigger.PlayParticle2();
  trigger.PlayParticle4();
  trigger.StopParticle1();
  trigger.StopParticle2();
  trigger.StopParticle4();
  EXPECT_FALSE(sparks.IsEmitting());

  trigger.PlayParticle3();
  EXPECT_TRUE(sparks.IsEmitting());
  EXPECT_TRUE(child.IsEmitting());  // with its child systems
  Advance(0.1);
  // Taken before the stop, so the last check can tell ending the emission from clearing the
  // particles.
  const size_t live = sparks.ParticleCount();
  EXPECT_GT(live, 0u);
  trigger.StopParticle3();
  EXPECT_FALSE(sparks.IsEmitting());
  EXPECT_FALSE(child.IsEmitting());
  EXPECT_EQ(sparks.ParticleCount(), live);  // the live ones fade out on their own
}

TEST_F(HooksTest, AnimationEventsReachTheTriggersByName) {
  platform::GameObject& model = engine.CreateObject("Model");
  auto& animator = model.AddComponent<platform::Animator>();
  platform::AnimatorController controller;
  platform::AnimationClip run;
  run.name = "Run";
  run.length = 0.5f;
  run.loop = true;
  // Both events sit at awkward times for a clip of 0.5 s: the first exactly on its end, the second
  // 0.1 s beyond it. One pass is still expected to fire each exactly once.
  run.events = {{0.5f, "PlaySound", {"footstep", 0, 0.0f}}, {0.6f, "PlayFeedback", {}}};
  controller.states.push_back(run);
  ASSERT_TRUE(animator.SetController(controller));
  // The triggers sit on the animator's own object, and the clip names their methods as plain
  // strings, so renaming PlaySound or PlayFeedback would cut the link without a compile error.
  auto& general = model.AddComponent<AnimationEventTriggerGeneral>();
  general.playSound3D = true;
  auto& player = model.AddComponent<platform::FeedbackPlayer>();
  platform::FeedbackEffect pulse;
  pulse.kind = platform::FeedbackEffect::Kind::Vibration;
  pulse.name = "Light";
  player.effects.push_back(pulse);
  model.AddComponent<AnimationEventTriggerFeedbackPlayer>().feedback = &player;

  platform::LogCapture log;
  Advance(0.5);  // one pass of the clip
  EXPECT_EQ(Played("footstep"), 1);
  EXPECT_EQ(Presets(), std::vector<std::string>{"Light"});
  EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Warn), 0);
}

TEST_F(HooksTest, AFeedbackTriggerWithoutPlayerDoesNothingAndOneWithAPlayerStopsIt) {
  platform::GameObject& o = engine.CreateObject("Hook");
  auto& empty = o.AddComponent<AnimationEventTriggerFeedbackPlayer>();
  empty.PlayFeedback();
  empty.StopFeedback();
  EXPECT_TRUE(haptics->Records().empty());

  platform::GameObject& p = engine.CreateObject("Player");
  // The object stays inactive while it is put together, so the hook already has its player when
  // SetActive(true) brings it to life. Activated earlier, it would start with an empty feedback
  // field and have no player to initialize.
  p.SetActive(false);
  auto& player = p.AddComponent<platform::FeedbackPlayer>();
  platform::FeedbackEffect sound;
  sound.kind = platform::FeedbackEffect::Kind::Sound;
  sound.name = "grass";
  player.effects.push_back(sound);
  auto& hook = p.AddComponent<AnimationEventTriggerFeedbackPlayer>();
  hook.feedback = &player;
  p.SetActive(true);
  EXPECT_TRUE(player.IsInitialized());  // when the hook was created
  hook.PlayFeedback();
  ASSERT_EQ(Played("grass"), 1);
  // The voice is kept before the stop, because the check afterwards asks about this particular
  // voice and not about the group.
  const platform::VoiceId voice = Plays().back().voice;
  hook.StopFeedback();
  EXPECT_FALSE(audio->IsPlaying(voice));
}

TEST_F(HooksTest, PlaySoundOnStartPlaysItsThreeNamesInOrderFollowingWhenThreeD) {
  platform::GameObject& o = engine.CreateObject("Torch");
  o.GetTransform().SetPosition({2, 0, 2});
  auto& hook = o.AddComponent<PlaySoundOnStart>();
  hook.sfx1 = "grass";
  hook.sfx2 = "";  // passed on: the audio manager plays nothing for it
  hook.sfx3 = "footstep";
  hook.playSound3D = true;
  // The names are set after AddComponent and the sounds are expected after this frame, so the hook
  // reads its fields at start and not when it is added.
  Frame();
  std::vector<AudioRecord> plays = Plays();
  // Three names but two plays: the empty one leaves no record, and the third name still gets its
  // turn.
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].group, "grass");
  EXPECT_EQ(plays[1].group, "footstep");
  EXPECT_TRUE(plays[0].following);
  o.GetTransform().SetPosition({6, 0, 2});
  Frame();
  EXPECT_EQ(recorder->VoicePosition(plays[0].voice), glm::vec3(6, 0, 2));  // moved with it
  Frame();
  EXPECT_EQ(Plays().size(), 2u);  // the first frame only

  // Only sfx1 is set, so exactly one play joins the two from the torch, and without playSound3D it
  // carries no position.
  auto& flat = engine.CreateObject("Flat").AddComponent<PlaySoundOnStart>();
  flat.sfx1 = "coin";
  Frame();
  plays = Plays();
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_FALSE(plays[2].position.has_value());
}

// Puts a sound hook on a sphere of radius 0.5 at the origin and a visitor of radius 0.4 five units
// away. They touch only within 0.9, so the visitor starts clearly outside. Tests set the hook's
// layer mask themselves, after this set-up has already run some frames, so the mask has to be read
// when contact happens.
class TriggerSoundTest : public HooksTest {
 protected:
  static constexpr int kCharacterLayer = 10;
  PlaySoundOnTriggerEnter* hook = nullptr;
  platform::GameObject* visitor = nullptr;

  void SetUp() override {
    HooksTest::SetUp();
    platform::PhysicsWorld::Install(engine);
    platform::GameObject& coin = engine.CreateObject("Coin");
    coin.AddComponent<platform::SphereCollider>(0.5f, true);
    hook = &coin.AddComponent<PlaySoundOnTriggerEnter>();
    hook->soundToPlay = "coin";
    visitor = &engine.CreateObject("Visitor");
    visitor->SetLayer(kCharacterLayer);
    visitor->GetTransform().SetPosition({5, 0, 0});
    visitor->AddComponent<platform::Rigidbody>(true);
    visitor->AddComponent<platform::SphereCollider>(0.4f, false);
    // Time passes with the visitor outside, so the first move to the origin is a real entry.
    Advance(0.05);
  }
  // In, a while inside, out again.
  void WalkThrough() {
    visitor->GetTransform().SetPosition({0, 0, 0});
    // Staying inside for a while would expose a hook that plays for as long as the contact lasts
    // instead of once on entry.
    Advance(0.2);
    visitor->GetTransform().SetPosition({5, 0, 0});
    // The time outside lets the contact end, without which a second walk would not count as a new
    // entry.
    Advance(0.1);
  }
};

TEST_F(TriggerSoundTest, PlaysOnceOnEnterForALayerInTheSet) {
  hook->_layerMask = platform::LayerMask::OfLayer(kCharacterLayer);
  WalkThrough();
  ASSERT_EQ(Played("coin"), 1);
  EXPECT_FALSE(Plays()[0].position.has_value());
  // A second walk must sound again: once means once per entry, not once per hook.
  WalkThrough();
  EXPECT_EQ(Played("coin"), 2);
}

TEST_F(TriggerSoundTest, AnEmptyLayerSetOrAnotherLayerNeverPlays) {
  hook->_layerMask = platform::LayerMask::Nothing();
  WalkThrough();
  // One layer beside the visitor's own, so a mask that let neighbouring layers through would be
  // noticed. Both walks share the zero check below.
  hook->_layerMask = platform::LayerMask::OfLayer(kCharacterLayer + 1);
  WalkThrough();
  EXPECT_EQ(Played("coin"), 0);
}

TEST_F(HooksTest, GrassHeightIsDrawnBetweenItsBoundsAndLeavesXAndZAlone) {
  struct Case {
    float min, max;
  };
  // Equal bounds make the draw exact, while the other two ranges lie on either side of 1, so
  // neither a fixed height nor a factor on the old one would pass them all.
  for (const Case c : {Case{1.3f, 1.3f}, Case{1.25f, 1.75f}, Case{0.5f, 0.6f}}) {
    for (int i = 0; i < 20; ++i) {
      platform::GameObject& tuft = engine.CreateObject("Tuft");
      // The starting height of 3.0 lies outside all three ranges, so a tuft left untouched fails
      // the upper bound.
      tuft.GetTransform().SetLocalScale({0.8f, 3.0f, 1.1f});
      auto& grass = tuft.AddComponent<GrassRandomHeight>();
      // The bounds must be in place before the next frame, which is when the height is drawn.
      grass.minHeight = c.min;
      grass.maxHeight = c.max;
      Frame();
      const glm::vec3 scale = tuft.GetTransform().LocalScale();
      EXPECT_EQ(scale.x, 0.8f);
      EXPECT_EQ(scale.z, 1.1f);
      EXPECT_GE(scale.y, c.min);
      EXPECT_LE(scale.y, c.max);
      if (c.min == c.max) {
        EXPECT_EQ(scale.y, c.min);
      }
    }
  }
}

// --- Hook sets ------------------------------------------------------------------------------------

class HookSetsTest : public FeedbackTest {
 protected:
  emberfrost::testing::TempDir scratch{"emberfrost-hooks"};
  // Initialized from scratch, so it has to stay declared after it: members are constructed in
  // order of declaration.
  std::filesystem::path dir = scratch.Path();
  void SetUp() override {
    FeedbackTest::SetUp();
    // Opening an ofstream does not create folders, so without this the hooks file would silently
    // never be written.
    std::filesystem::create_directories(dir / "feedback");
  }
  HookSets Read(const std::string& json) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // Content opens the file.
    std::ofstream(dir / "feedback" / "hooks.json") << json;
    platform::Content content(dir);
    // The audio manager is passed along so that sound names can be checked on reading; a test
    // below expects an unknown name to be refused.
    return ReadHookSets(content.Load(HookSets::kFile), content, audio);
  }
  // Returns an empty string when the JSON is accepted. The callers' searches then find nothing and
  // fail, so a wrongly accepted entry does not pass unnoticed. Exceptions of other types go
  // through to the test.
  std::string ErrorOf(const std::string& json) {
    try {
      Read(json);
    } catch (const platform::ContentError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(HookSetsTest, ASetPutsItsParticlesAndHooksOnTheObject) {
  // _particle2 names a system from the particles list of the same set, and the reader turns that
  // name into a pointer to the child object it creates.
  const HookSets sets = Read(R"({"candle": {
      "particles": [{"name": "Sparks", "position": [0, 1, 0], "settings": {"rateOverTime": 5}}],
      "AnimationEventTriggerGeneral": {"_particle2": "Sparks", "playSound3D": true},
      "PlaySoundOnTriggerEnter": {"soundToPlay": "coin", "_layerMask": ["Character", "Pickup"]},
      "GrassRandomHeight": {"minHeight": 0.9, "maxHeight": 0.9}}})");
  platform::GameObject& candle = engine.CreateObject("Candle");
  sets.Apply(candle, "candle");
  sets.Apply(candle, "nothing");  // a role without a set adds nothing
  auto* general = candle.GetComponent<AnimationEventTriggerGeneral>();
  ASSERT_NE(general, nullptr);
  EXPECT_EQ(general->_particle1, nullptr);
  ASSERT_NE(general->_particle2, nullptr);
  EXPECT_EQ(general->_particle2->Object().Name(), "Sparks");
  EXPECT_EQ(general->_particle2->GetTransform().LocalPosition(), glm::vec3(0, 1, 0));
  EXPECT_EQ(general->_particle2->settings.rateOverTime, 5.0f);
  EXPECT_TRUE(general->playSound3D);
  auto* enter = candle.GetComponent<PlaySoundOnTriggerEnter>();
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(enter->soundToPlay, "coin");
  // The two layer names become bits 10 and 11: 1024 + 2048 = 3072.
  EXPECT_EQ(enter->_layerMask.value, (1u << 10) | (1u << 11));
  ASSERT_NE(candle.GetComponent<GrassRandomHeight>(), nullptr);
  EXPECT_EQ(candle.GetComponents<AnimationEventTriggerGeneral>().size(), 1u);
}

TEST_F(HookSetsTest, BadEntriesAreContentErrorsAtTheirField) {
  // Each entry holds one fault, next to the word the message must contain. Bounds of 2 and 1 are
  // reported at maxHeight, while a minHeight of 0 is refused by itself.
  const struct {
    const char* json;
    const char* expected;
  } cases[] = {
      {R"({"coin": {"PlaySoundOnTriggerEnter": {"soundToPlay": "kaching", "_layerMask": []}}})", "kaching"},
      {R"({"coin": {"PlaySoundOnTriggerEnter": {"soundToPlay": "coin", "_layerMask": ["Floor"]}}})", "Floor"},
      {R"({"x": {"AnimationEventTriggerGeneral": {"_particle1": "Smoke"}}})", "_particle1"},
      {R"({"x": {"GrassRandomHeight": {"minHeight": 2, "maxHeight": 1}}})", "maxHeight"},
      {R"({"x": {"GrassRandomHeight": {"minHeight": 0}}})", "minHeight"},
      {R"({"x": {"PlaySoundOnStart": {"sfx2": "hum"}}})", "sfx2"},
      {R"({"x": {"Sparkles": {}}})", "Sparkles"},
  };
  for (const auto& c : cases) {
    const std::string error = ErrorOf(c.json);
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.json << " -> " << error;
    EXPECT_NE(error.find("hooks.json"), std::string::npos) << error;
  }
}

TEST(HookSetsContent, TheGameHooksReadAgainstTheGameSoundsAndCoverItsRoles) {
  platform::Engine engine;
  platform::Content content(std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content");
  // The picker returns its lower bound in every call, which takes chance out of the audio
  // manager's choices.
  auto& audio = engine.AddService(std::make_unique<platform::AudioManager>(
      platform::SoundBank::Load(content), std::make_unique<platform::RecordingBackend>(),
      [](int low, int) { return low; }));
  // A mistake in the shipped hooks throws here and fails the test before any role is looked up.
  const HookSets sets = ReadHookSets(content.Load(HookSets::kFile), content, &audio);
  for (const char* role : {"fireChar", "iceKing", "candle", "coin", "grass", "youWinPanel", "failPanel"})
    EXPECT_NE(sets.Find(role), nullptr) << role;
}

TEST(HookSetsContent, WithoutHookSetsInTheEngineObjectsStayAsTheyAre) {
  platform::Engine engine;
  platform::GameObject& o = engine.CreateObject("Candle");
  ApplyContentHooks(o, "candle");
  // Zero also shows that an object's transform is not counted among its components.
  EXPECT_EQ(o.Components().size(), 0u);
}

}  // namespace
}  // namespace emberfrost::testing
