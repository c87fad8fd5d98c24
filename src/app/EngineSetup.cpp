#include "app/EngineSetup.h"

#include "platform/runtime/Engine.h"

namespace emberfrost::app {

// Every engine service the game needs is created here, once per engine, for both hosts.
// Each service is added as an engine service (engine.AddService) and, where it runs at fixed
// points of the frame, as an engine system (engine.AddSystem).
void InstallEngineServices(platform::Engine& engine, const Options& options, HostKind host) {
  engine.SetDeveloperMode(options.dev);
  if (host == HostKind::Window) engine.SetTargetFrameRate(60);
}

}  // namespace emberfrost::app
