#include "app/EngineSetup.h"
#include "app/SdkSetup.h"

#include <iostream>

#include "platform/audio/AudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/audio/SoundBank.h"
#include "platform/camera/CameraSystem.h"
#include "platform/content/Content.h"
#include "platform/haptics/Haptics.h"
#include "platform/indicators/OffScreenIndicators.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "core/GameSettings.h"
#include "platform/text/LanguageChoice.h"
#include "platform/text/StringTable.h"
#include <stdexcept>

#include <filesystem>
#include <memory>

namespace emberfrost::app {

namespace {

// Changes the profile's lock held back are tried again about once a second, so the file catches up
// even when the game writes nothing new for a while.
class ProfileRetry : public platform::EngineSystem {
 public:
  explicit ProfileRetry(platform::PrefsStore& store) : store_(store) {}
  void OnFrameBegin(float deltaTime) override {
    if (!store_.HasPendingWrites()) {
      waited_ = 0.0f;
      return;
    }
    waited_ += deltaTime;
    if (waited_ < kRetrySeconds) return;
    waited_ = 0.0f;
    store_.RetryPendingWrites();
  }

 private:
  static constexpr float kRetrySeconds = 1.0f;
  platform::PrefsStore& store_;
  float waited_ = 0.0f;
};

}  // namespace

void OpenProfileStore(platform::Engine& engine, const Options& options) {
  if (options.throwAwayData) {
    engine.AddService(platform::PrefsStore::InMemory());
    return;
  }
  const std::filesystem::path dir = platform::ResolveDataDir(options.dataDir);
  std::unique_ptr<platform::PrefsStore> store;
  if (dir.empty()) {
    platform::LogWarn("profile: no data directory can be found (no home directory); playing without saving");
    store = platform::PrefsStore::InMemory();
  } else {
    platform::PrefsStore::OpenReport report;
    store = platform::PrefsStore::Open(dir / platform::PrefsStore::kFileName, report);
  }
  platform::PrefsStore& added = engine.AddService(std::move(store));
  engine.AddSystem(&engine.AddService(std::make_unique<ProfileRetry>(added)));
}

// Every engine service the game needs is created here, once per engine, for both hosts.
// Each service is added as an engine service (engine.AddService) and, where it runs at fixed
// points of the frame, as an engine system (engine.AddSystem).
std::filesystem::path ResolveCacheDir(const std::function<std::optional<std::string>(const char* name)>& env) {
  if (const std::optional<std::string> dir = env("EMBERFROST_CACHE_DIR")) return std::filesystem::path(*dir);
  if (const std::optional<std::string> xdg = env("XDG_CACHE_HOME");
      xdg && !xdg->empty() && std::filesystem::path(*xdg).is_absolute())
    return std::filesystem::path(*xdg) / "emberfrost";
  if (const std::optional<std::string> home = env("HOME"); home && !home->empty())
    return std::filesystem::path(*home) / ".cache" / "emberfrost";
  return {};
}

void InstallStringTable(platform::Engine& engine, platform::Content& content, const Options& options) {
  auto& table = engine.AddService(std::make_unique<platform::StringTable>(platform::StringTable::Load(content)));
  if (options.language) {
    if (!table.HasLanguage(*options.language)) {
      std::string known;
      for (const auto& info : table.Languages()) known += info.tag + ", ";
      throw std::runtime_error("--language: the game has no language \"" + *options.language + "\" (it has " + known +
                               std::string(platform::StringTable::kPseudo) + ")");
    }
    table.SetLanguage(*options.language);
    return;
  }
  table.SetLanguage(GameSettings::ChooseLanguage(table, engine.GetService<platform::PrefsStore>(),
                                                 platform::DeviceLanguagePreferences()));
}

void InstallEngineServices(platform::Engine& engine, const Options& options, HostKind host) {
  engine.SetDeveloperMode(options.dev);
  if (host == HostKind::Window) engine.SetTargetFrameRate(60);

  auto& content =
      engine.AddService(std::make_unique<platform::Content>(platform::Content::ResolveRoot(options.contentDir)));
  OpenProfileStore(engine, options);
  InstallStringTable(engine, content, options);

  // Sound: the real mixer in the window, a silent recorder headless (tests read what it played).
  std::unique_ptr<platform::AudioBackend> backend;
  if (host == HostKind::Window) {
    backend = std::make_unique<platform::SdlMixerBackend>();
  } else {
    backend = std::make_unique<platform::RecordingBackend>([&engine] { return engine.GetTime().realTime; });
  }
  const auto samples =
      backend->PlaysSamples() ? platform::SoundBank::Samples::Render : platform::SoundBank::Samples::LengthsOnly;
  auto& audio = engine.AddService(std::make_unique<platform::AudioManager>(
      platform::SoundBank::Load(content, "sounds.json", samples), std::move(backend),
      [&engine](int min, int max) { return engine.GetRandom().Range(min, max); }));
  auto& audioSystem = engine.AddService(std::make_unique<platform::AudioSystem>(audio));
  engine.AddSystem(&audioSystem);

  // Cameras first: the indicators place themselves from the camera pose of the same late frame.
  auto& cameras = engine.AddService(std::make_unique<platform::CameraSystem>(engine));
  // A phone on its side sees more of the arena at its sides, to 90 degrees across; past that (the widest
  // phones) the view narrows a little at the top and bottom instead of bending at the sides.
  cameras.widestHorizontalFieldOfView = 90.0f;
  engine.AddSystem(&cameras);
  auto& indicators = engine.AddService(std::make_unique<platform::OffScreenIndicators>(engine));
  engine.AddSystem(&indicators);
  // Vibration: controller rumble in the window; headless runs only record the presets played.
  auto& haptics = engine.AddService(
      std::make_unique<platform::Haptics>(engine, host == HostKind::Window ? platform::MakeSdlRumble() : nullptr));
  engine.AddSystem(&haptics);

  engine.AddSystem(&engine.AddService(std::make_unique<platform::NavigationWorld>(engine)));
  platform::PhysicsWorld::Install(engine);

  // The outside services' local stand-ins: ad network, analytics, user acquisition, install attribution.
  InstallSdkServices(engine, options, host);
}

}  // namespace emberfrost::app

namespace emberfrost::app {

HostSession::HostSession(platform::Engine& engine, const Options& options) : feed(options) {
  if (options.autoplay || options.replay) report.emplace(engine, std::cout, options.json, options.skill);
  if (options.autoplay)
    pilot.emplace(Autopilot::ParseSide(options.side), Autopilot::ParseSkill(options.skill), options.seed);
}

std::unique_ptr<HostSession> StartHostSession(platform::Engine& engine, const Options& options) {
  RegisterScenes(engine, options);
  const std::string first = StartupSceneName(options);
  if (!engine.HasScene(first)) {
    std::cerr << "emberfrost: there is no scene named '" << first << "'\n";
    return nullptr;
  }
  auto session = std::make_unique<HostSession>(engine, options);
  engine.LoadSceneNow(first);
  return session;
}

}  // namespace emberfrost::app
