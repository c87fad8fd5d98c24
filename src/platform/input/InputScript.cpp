#include "platform/input/InputScript.h"

#include "platform/content/Content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr std::string_view kKeyNames[] = {
    "W",  "A",  "S",         "D",   "Up",   "Down", "Left",     "Right", "Escape",  "Space",   "Enter",   "F1",
    "F2", "F3", "F4",        "F11", "0",    "1",    "2",        "3",     "4",       "5",       "6",       "7",
    "8",  "9",  "Backspace", "Tab", "PadA", "PadB", "PadStart", "PadUp", "PadDown", "PadLeft", "PadRight"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));

using Json = nlohmann::json;

// Holds a reference to the file name, so it must not outlive that string. Fail never returns,
// which lets the code after a check use the value without an else.
struct Reader {
  const std::string& file;
  [[noreturn]] void Fail(const std::string& path, const std::string& reason) const {
    throw InputScriptError(file, path, reason);
  }
  double Number(const Json& j, const std::string& path) const {
    if (!j.is_number()) Fail(path, "expected a number");
    const double v = j.get<double>();
    if (!std::isfinite(v)) Fail(path, "expected a finite number");
    return v;
  }
};

}  // namespace

// The match is exact and case-sensitive: "W" is found, "w" is not.
std::optional<Key> KeyFromName(std::string_view name) {
  for (size_t i = 0; i < std::size(kKeyNames); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

// The index is not range-checked, so Key::Count must not be passed in.
std::string_view KeyName(Key key) { return kKeyNames[static_cast<size_t>(key)]; }

std::string ReadInputFile(const std::filesystem::path& file, size_t maxBytes) {
  const std::string name = file.string();
  // Non-blocking, so that opening a FIFO without a writer returns at once; the status comes from the
  // opened file itself, so nothing can be swapped in between the check and the read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw InputScriptError(name, "/", std::string("cannot open the file (") + std::strerror(errno) + ")");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw InputScriptError(name, "/", "is not a regular file");
  const auto tooLarge = [&] {
    return InputScriptError(
        name, "/",
        "is larger than the " + std::to_string(maxBytes >> 20) + " MiB an input script or recording may hold");
  };
  if (static_cast<uint64_t>(st.st_size) > maxBytes) throw tooLarge();
  std::string text;
  text.resize(static_cast<size_t>(st.st_size) + 1);
  size_t have = 0;
  for (;;) {
    if (have == text.size()) {
      if (text.size() > maxBytes) throw tooLarge();  // it grew while being read
      text.resize(std::min(text.size() * 2, maxBytes + 1));
    }
    const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw InputScriptError(name, "/", std::string("cannot be read (") + std::strerror(errno) + ")");
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  if (have > maxBytes) throw tooLarge();
  text.resize(have);
  return text;
}

InputScript InputScript::Load(const std::filesystem::path& file) { return Parse(ReadInputFile(file), file.string()); }

InputScript InputScript::Parse(std::string_view text, const std::string& fileName) {
  const Reader r{fileName};
  Json root;
  std::optional<std::string> duplicate;
  try {
    ParseJsonStrict(text, root, duplicate);
  } catch (const Json::exception& e) {  // parse_error, or out_of_range for a number beyond a double
    r.Fail("/", std::string("not valid JSON (") + e.what() + ")");
  }
  if (duplicate) r.Fail(*duplicate, "field appears twice in one object");
  if (!root.is_object()) r.Fail("/", "expected an object with \"events\"");
  InputScript script;
  for (const auto& [key, value] : root.items()) {
    if (key != "screen" && key != "events") r.Fail("/" + key, "unknown field");
  }
  if (root.contains("screen")) {
    const Json& s = root["screen"];
    if (!s.is_array() || s.size() != 2) r.Fail("/screen", "expected [width, height]");
    script.screen = {static_cast<float>(r.Number(s[0], "/screen/0")), static_cast<float>(r.Number(s[1], "/screen/1"))};
    if (script.screen.x < 1.0f || script.screen.y < 1.0f) r.Fail("/screen", "expected a positive size");
  }
  if (!root.contains("events") || !root["events"].is_array()) r.Fail("/events", "expected an array");
  const Json& events = root["events"];
  std::optional<uint64_t> lastFrame;
  std::optional<double> lastTime;
  for (size_t i = 0; i < events.size(); ++i) {
    const std::string path = "/events/" + std::to_string(i);
    const Json& e = events[i];
    if (!e.is_object()) r.Fail(path, "expected an object");
    ScriptedInput in;
    const bool hasFrame = e.contains("frame"), hasTime = e.contains("time");
    if (hasFrame == hasTime) r.Fail(path, "expected exactly one of \"frame\" or \"time\"");
    if (hasFrame) {
      if (!e["frame"].is_number_integer() || e["frame"].get<int64_t>() < 1)
        r.Fail(path + "/frame", "expected a frame number of at least 1");
      in.frame = e["frame"].get<uint64_t>();
      // An event before an earlier one in the file would wait for it and fire late.
      if (lastFrame && *in.frame < *lastFrame)
        r.Fail(path + "/frame", "expected frame " + std::to_string(*lastFrame) +
                                    " or later (events come in frame order), found " + std::to_string(*in.frame));
      lastFrame = in.frame;
    } else {
      const double t = r.Number(e["time"], path + "/time");
      if (t < 0.0) r.Fail(path + "/time", "expected a time of at least 0");
      if (lastTime && t < *lastTime)
        r.Fail(path + "/time", "expected a time of " + Json(*lastTime).dump() +
                                   " or later (events come in time order), found " + Json(t).dump());
      in.time = t;
      lastTime = t;
    }
    const int kinds = int(e.contains("pointer")) + int(e.contains("key")) + int(e.contains("stick"));
    if (kinds != 1) r.Fail(path, "expected exactly one of \"pointer\", \"key\" or \"stick\"");
    for (const auto& [key, value] : e.items()) {
      static const char* kKnown[] = {"frame", "time", "pointer", "x", "y", "id", "key", "down", "stick", "stickOnly"};
      bool known = false;
      for (const char* k : kKnown) known |= key == k;
      if (!known) r.Fail(path + "/" + key, "unknown field");
    }
    if (e.contains("pointer")) {
      in.kind = ScriptedInput::Kind::Pointer;
      const Json& p = e["pointer"];
      if (!p.is_string()) r.Fail(path + "/pointer", "expected \"press\", \"move\" or \"release\"");
      const std::string s = p.get<std::string>();
      if (s == "press")
        in.pointer = PointerEvent::Kind::Press;
      else if (s == "move")
        in.pointer = PointerEvent::Kind::Move;
      else if (s == "release")
        in.pointer = PointerEvent::Kind::Release;
      else
        r.Fail(path + "/pointer", "expected \"press\", \"move\" or \"release\", got \"" + s + "\"");
      const bool needsPosition = in.pointer != PointerEvent::Kind::Release;
      if (needsPosition && (!e.contains("x") || !e.contains("y")))
        r.Fail(path, "a press or move needs \"x\" and \"y\"");
      if (e.contains("x")) in.position.x = static_cast<float>(r.Number(e["x"], path + "/x"));
      if (e.contains("y")) in.position.y = static_cast<float>(r.Number(e["y"], path + "/y"));
      if (e.contains("id")) {
        const Json& id = e["id"];
        if (!id.is_number_integer() || id.get<int64_t>() < 0 || id.get<int64_t>() > kMaxPointerId)
          r.Fail(path + "/id", "expected a pointer id from 0 to " + std::to_string(kMaxPointerId));
        in.pointerId = id.get<int>();
      }
      if (e.contains("stickOnly")) {
        if (!e["stickOnly"].is_boolean()) r.Fail(path + "/stickOnly", "expected true or false");
        in.stickOnly = e["stickOnly"].get<bool>();
      }
    } else if (e.contains("key")) {
      in.kind = ScriptedInput::Kind::Key;
      if (e.contains("id")) r.Fail(path + "/id", "only a pointer event has an id");
      if (!e["key"].is_string()) r.Fail(path + "/key", "expected a key name");
      auto key = KeyFromName(e["key"].get<std::string>());
      if (!key) r.Fail(path + "/key", "unknown key \"" + e["key"].get<std::string>() + "\"");
      in.key = *key;
      if (e.contains("down")) {
        if (!e["down"].is_boolean()) r.Fail(path + "/down", "expected true or false");
        in.down = e["down"].get<bool>();
      }
    } else {
      in.kind = ScriptedInput::Kind::Stick;
      if (e.contains("id")) r.Fail(path + "/id", "only a pointer event has an id");
      const Json& s = e["stick"];
      if (!s.is_array() || s.size() != 2) r.Fail(path + "/stick", "expected [x, y]");
      in.stick = {static_cast<float>(r.Number(s[0], path + "/stick/0")),
                  static_cast<float>(r.Number(s[1], path + "/stick/1"))};
      if (std::abs(in.stick.x) > 1.0f || std::abs(in.stick.y) > 1.0f)
        r.Fail(path + "/stick", "expected values between -1 and 1");
    }
    script.events.push_back(in);
  }
  return script;
}

std::string InputScript::ToJson() const {
  Json root;
  root["screen"] = {screen.x, screen.y};
  Json list = Json::array();
  for (const ScriptedInput& in : events) {
    Json e;
    if (in.frame)
      e["frame"] = *in.frame;
    else
      e["time"] = in.time.value_or(0.0);
    switch (in.kind) {
      case ScriptedInput::Kind::Pointer:
        e["pointer"] = in.pointer == PointerEvent::Kind::Press  ? "press"
                       : in.pointer == PointerEvent::Kind::Move ? "move"
                                                                : "release";
        e["x"] = in.position.x;
        e["y"] = in.position.y;
        if (in.pointerId != 0) e["id"] = in.pointerId;
        if (in.stickOnly) e["stickOnly"] = true;
        break;
      case ScriptedInput::Kind::Key:
        e["key"] = std::string(KeyName(in.key));
        e["down"] = in.down;
        break;
      case ScriptedInput::Kind::Stick: e["stick"] = {in.stick.x, in.stick.y}; break;
    }
    list.push_back(std::move(e));
  }
  root["events"] = std::move(list);
  return root.dump();
}

void InputScriptPlayer::Apply(Input& input, uint64_t frameNumber, double realTime) {
  const glm::vec2 scale = input.ScreenSize() / script_.screen;
  while (next_ < script_.events.size()) {
    const ScriptedInput& e = script_.events[next_];
    const bool due = e.frame ? *e.frame <= frameNumber : *e.time <= realTime + 1e-9;
    if (!due) break;
    ++next_;
    switch (e.kind) {
      case ScriptedInput::Kind::Pointer: {
        PointerEvent p;
        p.kind = e.pointer;
        p.pointerId = e.pointerId;
        p.stickOnly = e.stickOnly;
        p.position = e.pointer == PointerEvent::Kind::Release && e.position == glm::vec2(0.0f) ? input.PointerPosition()
                                                                                               : e.position * scale;
        input.PushPointer(p);
        break;
      }
      case ScriptedInput::Kind::Key: input.SetKey(e.key, e.down); break;
      case ScriptedInput::Kind::Stick: input.SetStick(e.stick); break;
    }
  }
}

}  // namespace platform
