#include "app/App.h"
#include "app/EngineSetup.h"

#include "platform/input/InputScript.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

namespace emberfrost::app {

namespace {
constexpr double kHeadlessFrame = 1.0 / 60.0;
}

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
  const int64_t maxFrames =
      options.frames ? *options.frames
                     : static_cast<int64_t>((options.seconds ? *options.seconds : 60.0) / kHeadlessFrame + 0.5);
  platform::Input& input = engine.GetInput();
  for (int64_t i = 0; i < maxFrames && !engine.QuitRequested(); ++i) {
    input.BeginFrame();
    if (script) script->Apply(input, engine.GetTime().frameCount + 1, engine.GetTime().realTime + kHeadlessFrame);
    engine.Frame(kHeadlessFrame);
  }
  return 0;
}

int RunWindow(const Options& options) {
  std::cerr << "emberfrost: the window host is not in this build yet; running headless instead\n";
  return RunHeadless(options);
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
