#include "app/Recording.h"

#include "app/Frames.h"
#include "app/OutputFiles.h"
#include "platform/content/Content.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/EventSink.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

namespace emberfrost::app {

namespace {
using Json = nlohmann::json;
constexpr int kFormatVersion = 1;

[[noreturn]] void Refuse(const std::string& file, const std::string& path, const std::string& reason) {
  throw platform::InputScriptError(file, path, reason);
}

// The gameplay options the recording was made with, each checked as the command line checks it.
void ReadRecordedOptions(const Json& o, const std::string& name, Recording& r) {
  if (!o.is_object()) Refuse(name, "/options", "expected an object");
  for (const auto& [key, value] : o.items()) {
    const std::string path = "/options/" + key;
    if (key == "level") {
      if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 1000000)
        Refuse(name, path, "expected a level number from 1 to 1000000");
      r.level = value.get<int>();
    } else if (key == "levels") {
      if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 1000000)
        Refuse(name, path, "expected a count from 1 to 1000000");
      r.levels = value.get<int>();
    } else if (key == "side") {
      if (!value.is_string() || (value != "fire" && value != "ice" && value != "auto"))
        Refuse(name, path, "expected \"fire\", \"ice\" or \"auto\"");
      r.side = value.get<std::string>();
    } else if (key == "skill") {
      if (!value.is_string() || (value != "expert" && value != "casual" && value != "novice" && value != "idle"))
        Refuse(name, path, "expected \"expert\", \"casual\", \"novice\" or \"idle\"");
      r.skill = value.get<std::string>();
    } else if (key == "ads") {
      if (!value.is_string() ||
          (value != "watch" && value != "skip" && value != "nofill" && value != "error" && value != "mixed"))
        Refuse(name, path, "expected \"watch\", \"skip\", \"nofill\", \"error\" or \"mixed\"");
      r.ads = value.get<std::string>();
    } else if (key == "dev") {
      if (!value.is_boolean()) Refuse(name, path, "expected true or false");
      r.dev = value.get<bool>();
    } else if (key == "autoplay") {
      if (!value.is_boolean()) Refuse(name, path, "expected true or false");
      r.autoplay = value.get<bool>();
    } else if (key == "host") {
      if (!value.is_string() || (value != "window" && value != "headless"))
        Refuse(name, path, "expected \"window\" or \"headless\"");
      r.window = value == "window";
    } else {
      Refuse(name, path,
             "not a gameplay option (a replay sets only level, levels, side, skill, ads, dev, autoplay and host)");
    }
  }
}

// The recorded input, read as an input script; a fault in it is shown at its place under /input.
platform::InputScript ReadRecordedInput(const Json& input, const std::string& name) {
  try {
    return platform::InputScript::Parse(input.dump(), name);
  } catch (const platform::InputScriptError& e) {
    // Re-anchor the nested paths under /input.
    std::string what = e.what();
    const std::string prefix = platform::Printable(name) + ": ";
    if (what.rfind(prefix, 0) == 0) what = what.substr(prefix.size());
    const size_t colon = what.find(": ");
    const std::string path = colon == std::string::npos ? "/" : what.substr(0, colon);
    const std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    Refuse(name, "/input" + (path == "/" ? std::string() : path), reason);
  }
}

}  // namespace

Recording LoadRecording(const std::filesystem::path& file) {
  const std::string name = file.string();
  const std::string text = platform::ReadInputFile(file);
  Json root;
  std::optional<std::string> duplicate;
  try {
    platform::ParseJsonStrict(text, root, duplicate);
  } catch (const Json::exception& e) {  // parse_error, or out_of_range for a number beyond a double
    Refuse(name, "/", std::string("not valid JSON (") + e.what() + ")");
  }
  if (duplicate) Refuse(name, *duplicate, "field appears twice in one object");
  if (!root.is_object()) Refuse(name, "/", "expected a recording object");
  if (!root.contains("version") || root["version"] != kFormatVersion)
    Refuse(name, "/version", "expected " + std::to_string(kFormatVersion));
  for (const auto& [key, value] : root.items())
    if (key != "version" && key != "seed" && key != "options" && key != "frames" && key != "input")
      Refuse(name, "/" + key, "unknown field");
  Recording r;
  if (!root.contains("seed") || !root["seed"].is_number_unsigned())
    Refuse(name, "/seed", "expected a non-negative integer");
  r.seed = root["seed"].get<uint64_t>();
  if (!root.contains("frames") || !root["frames"].is_number_integer() || root["frames"].get<int64_t>() < 1 ||
      root["frames"].get<int64_t>() > kMaxRunFrames)
    Refuse(name, "/frames", "expected a frame count from 1 to " + std::to_string(kMaxRunFrames));
  r.frames = root["frames"].get<int64_t>();
  if (root.contains("options")) ReadRecordedOptions(root["options"], name, r);
  if (!root.contains("input")) Refuse(name, "/input", "missing field");
  r.script = ReadRecordedInput(root["input"], name);
  for (const platform::ScriptedInput& e : r.script.events)
    if (!e.frame) Refuse(name, "/input/events", "a recording gives every event a frame");
  return r;
}

void SaveRecording(const Recording& r, const std::filesystem::path& file) {
  Json root;
  root["version"] = kFormatVersion;
  root["seed"] = r.seed;
  root["frames"] = r.frames;
  Json o = Json::object();
  if (r.level) o["level"] = *r.level;
  o["levels"] = r.levels;
  o["side"] = r.side;
  o["skill"] = r.skill;
  if (r.ads) o["ads"] = *r.ads;
  o["dev"] = r.dev;
  o["autoplay"] = r.autoplay;
  o["host"] = r.window ? "window" : "headless";
  root["options"] = o;
  root["input"] = Json::parse(r.script.ToJson());
  ReplaceFile(file, root.dump() + "\n", "recording (is the disk full?)");
}

void ApplyRecordingOptions(const Recording& r, Options& options) {
  options.seed = r.seed;
  options.level = r.level;
  options.levels = r.levels;
  options.side = r.side;
  options.skill = r.skill;
  options.ads = r.ads;
  options.dev = r.dev;
  options.autoplay = false;  // the recorded input drives the replay
  // Makes the recorded level count stand as if it had been typed on the command line.
  options.levelsGiven = true;
  options.replayOfAutoplay = r.autoplay;
  options.replayOfWindowPlayer = r.window && !r.autoplay;
  // A limit given beside the replay wins; otherwise the replay ends after as many frames as were
  // recorded.
  if (!options.frames && !options.seconds) options.frames = r.frames;
}

// A replay takes precedence over an input script. The header of a new recording is copied from
// options, so when a replay is itself recorded, ApplyRecordingOptions must have run first. Loading
// errors leave the constructor as exceptions.
HostInput::HostInput(const Options& options) {
  if (options.replay) {
    player_.emplace(LoadRecording(*options.replay).script);
  } else if (options.inputFile) {
    player_.emplace(platform::InputScript::Load(*options.inputFile));
  }
  if (options.record) {
    recordPath_ = *options.record;
    Recording r;
    r.seed = options.seed;
    r.level = options.level;
    r.levels = options.levels;
    r.side = options.side;
    r.skill = options.skill;
    r.ads = options.ads;
    r.dev = options.dev;
    r.autoplay = options.autoplay;
    r.window = !options.headless;
    recording_ = std::move(r);
  }
}

void HostInput::BeforeFrame(platform::Engine& engine, double dt) {
  platform::Input& input = engine.GetInput();
  const uint64_t frame = engine.GetTime().frameCount + 1;
  if (player_) player_->Apply(input, frame, engine.GetTime().realTime + dt);
  if (!recording_) return;
  recording_->script.screen = input.ScreenSize();
  for (const platform::InputChange& c : input.FrameChanges()) {
    platform::ScriptedInput e;
    e.frame = frame;
    switch (c.kind) {
      case platform::InputChange::Kind::Pointer:
        e.kind = platform::ScriptedInput::Kind::Pointer;
        e.pointer = c.pointer.kind;
        e.position = c.pointer.position;
        e.pointerId = c.pointer.pointerId;
        e.stickOnly = c.pointer.stickOnly;
        break;
      case platform::InputChange::Kind::Key:
        e.kind = platform::ScriptedInput::Kind::Key;
        e.key = c.key;
        e.down = c.down;
        break;
      case platform::InputChange::Kind::Stick:
        e.kind = platform::ScriptedInput::Kind::Stick;
        e.stick = c.stick;
        break;
    }
    recording_->script.events.push_back(e);
  }
}

// Call it once after the last frame. It does nothing unless a recording was asked for, and a
// failed write is thrown to the caller.
void HostInput::Finish(const platform::Engine& engine) {
  if (!recording_ || !recordPath_) return;
  recording_->frames = static_cast<int64_t>(engine.GetTime().frameCount);
  // LoadRecording refuses a count below 1, so a run that ended before its first frame is stored as
  // one frame.
  if (recording_->frames < 1) recording_->frames = 1;
  SaveRecording(*recording_, *recordPath_);
}

}  // namespace emberfrost::app
