#pragma once
// Record and replay: a recording keeps the seed, the gameplay options and every input the host fed
// to the engine, frame by frame. A replay file is outside input: it may set gameplay options only
// (never a path such as --data-dir, --screenshot or --record), and a malformed one is one clear error.
#include "app/App.h"

#include "platform/input/InputScript.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform {
class Engine;
class Input;
}  // namespace platform

namespace emberfrost::app {

struct Recording {
  uint64_t seed = 1;
  std::optional<int> level;
  int levels = 1;
  std::string side = "auto";
  std::string skill = "expert";  // the autopilot's that played it (only named in the replay's reports)
  std::optional<std::string> ads;
  bool dev = false;
  bool autoplay = false;  // the autopilot played it (its input is what was recorded)
  bool window = false;    // recorded in the window (else headless)
  int64_t frames = 0;     // length of the recorded run
  platform::InputScript script;
};

// Throws platform::InputScriptError naming the file, the JSON path and the reason.
Recording LoadRecording(const std::filesystem::path& file);
void SaveRecording(const Recording& recording, const std::filesystem::path& file);
// The gameplay options of a recording override the command line's; the run length too unless
// --frames or --seconds was given.
void ApplyRecordingOptions(const Recording& recording, Options& options);

// Feeds the frame's input from a script or replay, and records what was fed.
class HostInput {
 public:
  explicit HostInput(const Options& options);
  // Call before each Engine::Frame with the frame's real time step; `extra` lets the host add its
  // own device input first (window events, the autopilot).
  void BeforeFrame(platform::Engine& engine, double dt);
  // Writes the recording, when one was asked for.
  void Finish(const platform::Engine& engine);

 private:
  std::optional<platform::InputScriptPlayer> player_;
  std::optional<Recording> recording_;
  std::optional<std::string> recordPath_;
};

}  // namespace emberfrost::app
