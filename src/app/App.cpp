#include "app/App.h"
#include "app/EngineSetup.h"
#include "app/EventsCommand.h"
#include "app/Frames.h"
#include "app/Recording.h"
#include "app/SimCommand.h"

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
  HostInput feed(options);
  engine.LoadSceneNow(first);
  const int64_t maxFrames = FrameBudgetFor(options, /*defaultSeconds=*/60.0).frames;
  platform::Input& input = engine.GetInput();
  for (int64_t i = 0; i < maxFrames && !engine.QuitRequested(); ++i) {
    input.BeginFrame();
    feed.BeforeFrame(engine, kFrameSeconds);
    engine.Frame(kFrameSeconds);
  }
  feed.Finish(engine);
  return 0;
}

int Main(int argc, char** argv) {
  Options options;
  if (auto status = ParseOptions(argc, argv, options)) return *status;
  if (options.command == "events") return RunEvents(options, std::cout, std::cerr);
  try {
    if (options.replay) ApplyRecordingOptions(LoadRecording(*options.replay), options);
  } catch (const std::exception& e) {
    std::cerr << "emberfrost: " << e.what() << "\n";
    return 2;
  }
  platform::LogLevel level;
  if (platform::ParseLogLevel(options.logLevel, level)) platform::SetLogLevel(level);
  try {
    if (options.command == "sim") return RunSim(options);
    if (options.headless) return RunHeadless(options);
    return RunWindow(options);
  } catch (const std::exception& e) {
    std::cerr << "emberfrost: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace emberfrost::app
