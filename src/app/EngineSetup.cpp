#include "app/EngineSetup.h"

#include "platform/audio/AudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/audio/SoundBank.h"
#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"

namespace emberfrost::app {

// Every engine service the game needs is created here, once per engine, for both hosts.
// Each service is added as an engine service (engine.AddService) and, where it runs at fixed
// points of the frame, as an engine system (engine.AddSystem).
void InstallEngineServices(platform::Engine& engine, const Options& options, HostKind host) {
  engine.SetDeveloperMode(options.dev);
  if (host == HostKind::Window) engine.SetTargetFrameRate(60);

  auto& content = engine.AddService(
      std::make_unique<platform::Content>(platform::Content::ResolveRoot(options.contentDir)));

  // Sound: the real mixer in the window, a silent recorder headless (tests read what it played).
  std::unique_ptr<platform::AudioBackend> backend;
  if (host == HostKind::Window) {
    backend = std::make_unique<platform::SdlMixerBackend>();
  } else {
    backend = std::make_unique<platform::RecordingBackend>([&engine] { return engine.GetTime().realTime; });
  }
  auto& audio = engine.AddService(std::make_unique<platform::AudioManager>(
      platform::SoundBank::Load(content), std::move(backend),
      [&engine](int min, int max) { return engine.GetRandom().Range(min, max); }));
  auto& audioSystem = engine.AddService(std::make_unique<platform::AudioSystem>(audio));
  engine.AddSystem(&audioSystem);
}

}  // namespace emberfrost::app
