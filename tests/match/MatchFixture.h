#pragma once
// A start-up scene with the real profile and a "Game" scene with the real match controller and timer,
// the other collaborators being the recording stand-ins of MatchDoubles.h. Everything runs on the real
// engine with 1/60 s frames.
#include "MatchDoubles.h"

#include "core/ApplicationManager.h"
#include "platform/audio/AudioManager.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/camera/CameraSystem.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"

#include <memory>

namespace emberfrost::testing {

// Level and gold are stored once, before the first scene. The other values are applied again on
// each load of "Game".
struct MatchSetup {
  int level = 5;  // stored level (5: a regular level)
  int gold = 0;   // stored gold
  int candles = 3;
  bool bonus = false;
  // When false, no flows component is added and `flows` stays null.
  bool withFlows = true;
};

class MatchFixture {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit MatchFixture(MatchSetup setup = {}) : setup_(setup) {
    store = &engine.AddService(platform::PrefsStore::InMemory());
    // Stored before "Startup" is loaded, because that scene creates the profile.
    store->SetInt("Level", setup.level);
    store->SetInt("Coin", setup.gold);
    InstallAudio();
    cameras = &engine.AddService(std::make_unique<platform::CameraSystem>(engine));
    engine.AddSystem(cameras);
    // Both builders capture `this`, so the fixture must stay at one address and cannot be copied
    // or moved.
    engine.RegisterScene("Startup", [this](platform::Engine& e) { BuildStartup(e); });
    engine.RegisterScene("Game", [this](platform::Engine& e) { BuildGame(e); });
    engine.LoadSceneNow("Startup");
    Frame();  // "Game" is loaded at the end of the first frame
    Frame();  // the match controller starts on its first frame
  }

  // Clock
  void Frame() { engine.Frame(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Adding 0.5 rounds to the nearest frame: 0.5 s gives 30.5, cut to 30, and a quotient of 29.999
  // also gives 30. Times under half a frame, such as 0.005 s, run no frame.
  void RunSeconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  double Now() const { return engine.GetTime().time; }

  // Play
  void ChooseSide(GameMode mode) { ui->onSelectGameMode.Raise(mode); }
  // Chooses a side and lets the 0.5 s start delay pass.
  void StartPlaying(GameMode mode) {
    ChooseSide(mode);
    RunSeconds(0.5);
  }
  void LightAllCandles() {
    // With three candles this raises (1, 3), (2, 3) and (3, 3) with no frame between them. The
    // total comes from the setup, so a later change to map->candles is not reflected.
    for (int i = 1; i <= setup_.candles; ++i) map->onCandleLit.Raise(i, setup_.candles);
  }
  // Counts over every load so far, so one finished match gives 1 and a second finished after a
  // reload gives 2.
  int Outcomes() const { return journal.CountPrefix("analytics.Complete") + journal.CountPrefix("analytics.Fail"); }
  std::vector<std::string> Sounds() const { return audioBackend->PlayedGroups(); }

  platform::Engine engine;
  Journal journal;
  GameData data;
  FakeFeedback fx;
  platform::CameraSystem* cameras = nullptr;
  platform::PrefsStore* store = nullptr;
  platform::RecordingBackend* audioBackend = nullptr;
  // Long-lived (start-up scene)
  ApplicationManager* profile = nullptr;
  FakeAds* ads = nullptr;
  FakeAnalytics* analytics = nullptr;
  // The current load of "Game"
  GameController* gc = nullptr;
  TimerHelper* timer = nullptr;
  FakeLevelBuilder* map = nullptr;
  FakeAIRoster* ai = nullptr;
  FakeScreens* ui = nullptr;
  FakeCatalogue* catalogue = nullptr;
  FakeFlows* flows = nullptr;
  CameraController* camera = nullptr;
  platform::VirtualCamera* upperCam = nullptr;
  platform::VirtualCamera* followCam = nullptr;
  platform::DynamicJoystick* joystick = nullptr;  // the scene has no on-screen joystick yet
  platform::GameObject* playerObject = nullptr;
  // Already 1 when the constructor returns; a higher value shows that the scene was loaded again.
  int gameLoads = 0;

 private:
  void InstallAudio() {
    platform::SoundBank bank;
    for (const char* name : {"help", "help2", "freeze", "unfreeze", "lit", "coin", "boost", "attack"}) {
      platform::SoundGroup group;
      group.name = name;
      group.variants.push_back(platform::SoundBuffer{std::vector<int16_t>(441, 0), 44100});
      bank.Add(std::move(group));
    }
    auto backend = std::make_unique<platform::RecordingBackend>([this] { return engine.GetTime().time; });
    audioBackend = backend.get();
    engine.AddService(std::make_unique<platform::AudioManager>(
        std::move(bank), std::move(backend),
        [this](int low, int high) { return engine.GetRandom().Range(low, high); }));
  }

  void BuildStartup(platform::Engine& e) {
    platform::GameObject& root = e.CreateObject("Application");
    profile = &root.AddComponent<ApplicationManager>();
    // Adverts and analytics share the profile's object, which is kept across scene loads, so these
    // pointers remain usable after a retry.
    ads = &root.AddComponent<FakeAds>();
    ads->journal = &journal;
    analytics = &root.AddComponent<FakeAnalytics>();
    analytics->journal = &journal;
  }

  void BuildGame(platform::Engine& e) {
    ++gameLoads;
    fx.journal = &journal;
    platform::GameObject& uiObject = e.CreateObject("UI");
    ui = &uiObject.AddComponent<FakeScreens>();
    ui->journal = &journal;
    platform::GameObject& rig = e.CreateObject("CameraRig");
    camera = &rig.AddComponent<CameraController>();
    upperCam = &e.CreateObject("UpperCam", &rig.GetTransform()).AddComponent<platform::VirtualCamera>();
    upperCam->priority = 20;
    followCam = &e.CreateObject("FollowCam", &rig.GetTransform()).AddComponent<platform::VirtualCamera>();
    followCam->priority = 10;
    camera->upperCam = upperCam;
    camera->followCam = followCam;
    playerObject = &e.CreateObject("Player");
    playerObject->GetTransform().SetPosition({4.0f, 0.0f, -2.0f});

    platform::GameObject& match = e.CreateObject("GameController");
    match.SetActive(false);
    map = &match.AddComponent<FakeLevelBuilder>();
    map->journal = &journal;
    map->candles = setup_.candles;
    map->bonus = setup_.bonus;
    map->playerObject = playerObject;
    timer = &match.AddComponent<TimerHelper>();
    ai = &match.AddComponent<FakeAIRoster>();
    ai->journal = &journal;
    catalogue = &match.AddComponent<FakeCatalogue>();
    flows = nullptr;
    if (setup_.withFlows) {
      flows = &match.AddComponent<FakeFlows>();
      flows->journal = &journal;
    }
    gc = &match.AddComponent<GameController>();
    gc->SfxHelpOthers = "help";
    gc->SfxHelpOthers2 = "help2";
    gc->SfxFreeze = "freeze";
    gc->SfxUnfreeze = "unfreeze";
    gc->SfxLitCandle = "lit";
    gc->SfxCollectCoin = "coin";
    gc->SfxGetBoost = "boost";
    gc->SfxAttack = "attack";
    GameController::Collaborators c;
    c.uiController = ui;
    c.gameData = &data;
    // As the game's scene assembly makes them (the stand-in level builder has no layout lists).
    c.levelRules = LevelRules::Make(profile ? profile->level() : 1, data, 10);
    c.fxController = &fx;
    c.cameraController = camera;
    c.dynamicJoystick = joystick;
    gc->SetCollaborators(c);  // the rest is found beside it and in the scene
    match.SetActive(true);
  }

  MatchSetup setup_;
};

}  // namespace emberfrost::testing
