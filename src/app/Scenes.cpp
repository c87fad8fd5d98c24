#include "app/App.h"

#include "platform/runtime/Engine.h"

namespace emberfrost::app {

std::string StartupSceneName(const Options& options) {
  return options.scene ? *options.scene : std::string("Startup");
}

void RegisterScenes(platform::Engine& engine, const Options& /*options*/) {
  // The start-up scene holds the long-lived components; "Game" is loaded for every level.
  engine.RegisterScene("Startup", [](platform::Engine& e) {
    platform::GameObject& root = e.CreateObject("Application");
    e.KeepAcrossLoads(root);
  });
}

}  // namespace emberfrost::app
