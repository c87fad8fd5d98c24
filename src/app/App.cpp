#include "app/App.h"
#include "app/EngineSetup.h"
#include "app/Frames.h"

#include "platform/input/InputScript.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

namespace emberfrost::app {

int RunHeadless(const Options& options) {
  platform::Engine engine(options.seed);
  InstallEngineServices(engine, options, HostKind::Headless);
  RegisterScenes(engine, options);
  const std::string first = StartupSceneName(options);
  if (!engine.HasScene(first)) {
    std::cerr << "emberfrost: there is no scene named '" << first << "'\n";
    return 2;
  }
  std::optional<platform::InputScriptPlayer> script;
  if (options.inputFile) script.emplace(platform::InputScript::Load(*options.inputFile));
  engine.LoadSceneNow(first);
  const int64_t maxFrames = FrameBudgetFor(options, /*defaultSeconds=*/60.0).frames;
  platform::Input& input = engine.GetInput();
  for (int64_t i = 0; i < maxFrames && !engine.QuitRequested(); ++i) {
    input.BeginFrame();
    if (script) script->Apply(input, engine.GetTime().frameCount + 1, engine.GetTime().realTime + kFrameSeconds);
    engine.Frame(kFrameSeconds);
  }
  return 0;
}

int Main(int argc, char** argv) {
  Options options;
  if (auto status = ParseOptions(argc, argv, options)) return *status;
  platform::LogLevel level;
  if (platform::ParseLogLevel(options.logLevel, level)) platform::SetLogLevel(level);
  try {
    if (options.headless) return RunHeadless(options);
    return RunWindow(options);
  } catch (const std::exception& e) {
    std::cerr << "emberfrost: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace emberfrost::app
