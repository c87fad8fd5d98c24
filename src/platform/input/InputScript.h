#pragma once
// Input scripts: timed pointer presses/moves/releases (screen coordinates), key presses and stick
// values that a host feeds to the input layer, so tests and tools can drive whole levels.
//
//   {
//     "screen": [540, 960],                       // optional: size the coordinates refer to
//     "events": [
//       {"frame": 10, "pointer": "press", "x": 270, "y": 800},
//       {"time": 1.5, "pointer": "move", "x": 300, "y": 700},
//       {"time": 2.0, "pointer": "release"},
//       {"time": 2.0, "key": "W", "down": true},
//       {"frame": 200, "stick": [0.5, -0.5]}
//     ]
//   }
// Each event has exactly one of "frame" (frame number, first frame = 1) or "time" (seconds of real
// time since the start) and exactly one of "pointer", "key" or "stick"; a pointer event may name its
// finger with "id" (0 to kMaxPointerId, default 0). Events fire in file order once due, so the frame
// events come in frame order and the time events in time order. A malformed script (a field twice in
// one object included) raises InputScriptError naming the file, the JSON path and the reason; so does
// a file that is not a regular file or is larger than kMaxInputFileBytes.
#include "platform/runtime/Input.h"
#include "platform/runtime/Printable.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class InputScriptError : public std::runtime_error {
 public:
  // Each part is made printable (escaped, cut to a sane length): they come from the file.
  InputScriptError(const std::string& file, const std::string& path, const std::string& reason)
      : std::runtime_error(Printable(file) + ": " + Printable(path) + ": " + Printable(reason)) {}
};

inline constexpr int kMaxPointerId = 15;
inline constexpr size_t kMaxInputFileBytes = size_t{64} << 20;  // [bytes] scripts and recordings

// The text of an input script or recording: refuses (InputScriptError at "/") what is not a regular
// file (a FIFO or device would block or never end) and what is larger than `maxBytes`.
std::string ReadInputFile(const std::filesystem::path& file, size_t maxBytes = kMaxInputFileBytes);

struct ScriptedInput {
  enum class Kind : uint8_t { Pointer, Key, Stick };
  std::optional<uint64_t> frame;
  std::optional<double> time;
  Kind kind = Kind::Pointer;
  PointerEvent::Kind pointer = PointerEvent::Kind::Press;
  glm::vec2 position{0.0f};  // pointer position (script coordinates)
  int pointerId = 0;
  bool stickOnly = false;  // a drag from beside the picture, for the stick alone
  Key key = Key::W;
  bool down = true;
  glm::vec2 stick{0.0f};
};

struct InputScript {
  glm::vec2 screen{540.0f, 960.0f};
  std::vector<ScriptedInput> events;

  static InputScript Load(const std::filesystem::path& file);
  static InputScript Parse(std::string_view text, const std::string& fileName);
  std::string ToJson() const;  // the same format, frames only where given
};

std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

// Feeds a script into an Input, frame by frame.
class InputScriptPlayer {
 public:
  explicit InputScriptPlayer(InputScript script) : script_(std::move(script)) {}
  // Applies every event due at this frame (frameNumber counts from 1; realTime in seconds).
  // Pointer coordinates are scaled from the script's screen size to the input's screen size.
  void Apply(Input& input, uint64_t frameNumber, double realTime);
  bool Finished() const { return next_ >= script_.events.size(); }

 private:
  InputScript script_;
  size_t next_ = 0;
};

}  // namespace platform
