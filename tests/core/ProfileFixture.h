#pragma once
// One run of the application on a profile file: an engine with the store opened from the file, a
// start-up scene with the profile and settings components and an empty "Game" scene. A second
// ProfileRun on the same file is a restart.
#include "core/ApplicationManager.h"
#include "core/GameSettings.h"
#include "platform/audio/AudioManager.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace emberfrost::testing {

class ProfileRun {
 public:
  // `before` may write to the store before the start-up scene is built (a damaged or edited store).
  explicit ProfileRun(const std::filesystem::path& file,
                      const std::function<void(platform::PrefsStore&)>& before = {}) {
    platform::PrefsStore::OpenReport report;
    store = &engine.AddService(platform::PrefsStore::Open(file, report));
    if (before) before(*store);
    audio = &engine.AddService(std::make_unique<platform::AudioManager>(
        platform::SoundBank{}, std::make_unique<platform::RecordingBackend>(), [](int low, int) { return low; }));
    engine.RegisterScene("Game", [this](platform::Engine&) { ++gameLoads; });
    engine.RegisterScene("Startup", [this](platform::Engine& e) {
      platform::GameObject& root = e.CreateObject("Application");
      profile = &root.AddComponent<ApplicationManager>();
      settings = &root.AddComponent<GameSettings>();
    });
    engine.LoadSceneNow("Startup");
  }

  void Frame() { engine.Frame(1.0 / 60.0); }
  float MasterVolume() const { return audio->Mixer().GetFloat("MasterVolume").value_or(999.0f); }

  platform::Engine engine;
  platform::PrefsStore* store = nullptr;
  platform::AudioManager* audio = nullptr;
  ApplicationManager* profile = nullptr;
  GameSettings* settings = nullptr;
  int gameLoads = 0;
};

}  // namespace emberfrost::testing
