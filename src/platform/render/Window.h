#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context, input events gathered once per frame
// into plain structs, and presentation paced by vsync or a frame limiter.

#include "platform/runtime/Input.h"  // Key, PointerEvent: shared with the hosts

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Raised when no window or no OpenGL 3.3 core context can be made (no display, no driver).
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why no window can open here, or nothing when one may: on a Linux desktop a window needs a display
// (DISPLAY for X11, WAYLAND_DISPLAY for Wayland) unless SDL_VIDEODRIVER names a driver of its own choice
// (offscreen, kmsdrm, ...). `env` reads an environment variable (nothing when unset). Never set in a browser.
std::optional<std::string> MissingDisplay(const std::function<std::optional<std::string>(const char* name)>& env);

// A screen of the desktop, in desktop coordinates.
struct ScreenRect {
  glm::ivec2 position{0};
  glm::ivec2 size{0};
};

// Where a window of `size` whose top-left corner is `position` may open: there, when a grip of it (the
// top 40 px of its middle half, where a title bar is) lies on one of `screens`; otherwise nowhere
// (nullopt: centre it), since a window off every screen cannot be reached to move it back.
std::optional<glm::ivec2> KeepOnScreens(glm::ivec2 position, glm::ivec2 size, const std::vector<ScreenRect>& screens);

// The window's place as a person left it: where and how big it was when last windowed, and whether it
// was fullscreen.
struct WindowPlacement {
  glm::ivec2 position{0};     // [px] top-left corner, desktop coordinates
  glm::ivec2 size{540, 960};  // [px] window coordinates
  bool fullscreen = false;
  bool operator==(const WindowPlacement&) const = default;
};

enum class ControllerButton : std::uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  Count
};

struct KeyEvent {
  Key key = Key::Count;
  bool down = true;     // false = released
  bool repeat = false;  // auto-repeat of a held key
};

// Everything that happened since the previous Window::PollEvents, in arrival order per list.
struct WindowEvents {
  bool quit = false;
  // The player left the window during this poll: it lost the keyboard focus, or it was hidden or
  // minimised (a browser page raises these on blur and when it is hidden).
  bool focusLost = false;
  // The player came back during this poll: focus gained, shown again or restored.
  bool focusGained = false;
  // Whether the last of those events said the player is away (kept from poll to poll).
  bool away = false;
  bool resized = false;
  glm::ivec2 windowSize{0};            // [px] current size in window coordinates (always set)
  glm::ivec2 drawableSize{0};          // [px] current framebuffer size (differs on high-density screens)
  std::vector<PointerEvent> pointers;  // mouse left button is pointer 0, touch fingers 1.. in order of touch
  std::vector<KeyEvent> keys;
  std::string textInput;  // UTF-8 text typed since the last poll
  bool controllerConnected = false;
  glm::vec2 leftStick{0.0f};  // [-1, 1] dead zone applied; +y is up (stick pushed away)
  std::vector<ControllerButton> buttonPresses;
  std::vector<ControllerButton> buttonReleases;

  void Clear();
  bool WasKeyPressed(Key key) const;  // pressed this poll, repeats excluded
  bool WasButtonPressed(ControllerButton button) const;
};

enum class FramePacing : std::uint8_t {
  VSync,      // swap interval 1, frame limiter as fall-back when the driver refuses it
  Limiter,    // sleep to the target frame rate
  Unlimited,  // as fast as possible (benchmarks)
};

struct WindowConfig {
  std::string title = "Emberfrost";
  glm::ivec2 size{540, 960};  // [px] portrait by default
  bool resizable = true;
  bool fullscreen = false;
  FramePacing pacing = FramePacing::VSync;
  int targetFrameRate = 60;  // [1/s] > 0, used by the limiter
  int msaaSamples = 0;       // 0, 2, 4 or 8; falls back to 0 when the driver refuses
  bool toggleFullscreenWithF11 = true;
  bool hidden = false;  // opens hidden until Show (to be placed first)
  // Files of extra game-controller mappings (SDL's text format), loaded over SDL's own database in this
  // order; a missing one is skipped, a bad one warned about. SDL_GAMECONTROLLERCONFIG_FILE, when set,
  // is loaded last, so its mappings win.
  std::vector<std::string> controllerMappingFiles{};
};

class Window {
 public:
  explicit Window(const WindowConfig& config = {});  // throws WindowError
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Input: gathers every pending event; the result stays valid until the next call.
  const WindowEvents& PollEvents();
  bool IsKeyHeld(Key key) const;

  // Presentation: swaps buffers and waits as the pacing asks. Hold instead leaves the last presented
  // picture on screen for this frame (nothing new was drawn) and keeps the same pace.
  void Present();
  void Hold();
  void SetTargetFrameRate(int framesPerSecond);
  int TargetFrameRate() const;
  bool IsVSyncActive() const;
  // [s] The time a frame is paced to: the target frame rate's period, or the display's refresh where
  // vsync holds the frames to a slower display.
  double FramePeriod() const;

  void SetFullscreen(bool fullscreen);
  bool IsFullscreen() const;
  void ToggleFullscreen();
  void SetTitle(const std::string& title);
  void SetSize(const glm::ivec2& size);  // [px] window coordinates, at least 64 x 64
  void Show();

  // Where the window is (its windowed place also while fullscreen), and putting it somewhere: the size
  // is kept within 64 x 64 and the largest screen, the position on a screen (else it is centred).
  WindowPlacement Placement() const;
  void Place(const WindowPlacement& placement);
  std::vector<ScreenRect> Screens() const;

  // The labels of the movement keys (the places of W, A, S, D on a US layout) on the keyboard layout in
  // use: "WASD", "ZQSD" on AZERTY, ",AOE" on Dvorak; "WASD" where the layout names them otherwise.
  std::string MovementKeyLabels() const;

  // The mapping SDL uses for controllers of this GUID (32 hex digits), empty when it knows none.
  std::string ControllerMapping(const std::string& guid) const;

  glm::ivec2 WindowSize() const;    // [px] window coordinates (pointer events use these)
  glm::ivec2 DrawableSize() const;  // [px] framebuffer

  // Device pixels per window pixel of the screen (in a browser the page's devicePixelRatio, whatever
  // the canvas is drawn at; on the desktop the framebuffer's own ratio).
  float ScreenPixelRatio() const;
  // Whether the framebuffer can have fewer pixels than the screen (a browser's canvas can; a desktop
  // window's framebuffer is the window's).
  bool CanLowerPixelRatio() const;
  // Where it can: the framebuffer at `ratio` pixels per window pixel (at most the screen's), from now on
  // and after resizes. Elsewhere nothing.
  void SetPixelRatio(float ratio);

  // Driver strings of the context, for the log and bug reports.
  std::string GlVersion() const;
  std::string GlRenderer() const;
  std::string VideoDriver() const;

  // Synthetic input, queued like real input and reported by the next PollEvents (demos, tests).
  void SimulateKey(Key key, bool down);  // as on a US layout
  // A key on a layout of any kind: the key at the place whose USB HID usage id (keyboard page) is
  // `usbUsage` (0x1A is where a US layout has W) typing `typed` there (on AZERTY 'z').
  void SimulateKeyAt(int usbUsage, char32_t typed, bool down);
  void SimulateMouse(PointerEvent::Kind kind, const glm::vec2& position);  // left button
  void SimulateFinger(PointerEvent::Kind kind, std::int64_t finger, const glm::vec2& position);
  void SimulateFocus(bool gained);
  void SimulateVisibility(bool shown);     // shown again, or hidden
  void SimulateMinimised(bool minimised);  // minimised, or restored
  void SimulateQuit();
  // A software game controller the window treats like a plugged-in one. Stick values as in leftStick.
  bool AttachVirtualController();  // false (with a log line) when the controller system is unavailable
  void SetVirtualStick(const glm::vec2& value);
  void SetVirtualButton(ControllerButton button, bool down);
  void DetachVirtualController();

  // Native hooks for the other render sources (UI backend). sdlEvent points to an SDL_Event.
  void* NativeWindow() const;
  void* NativeContext() const;
  void SetNativeEventHook(std::function<void(const void* sdlEvent)> hook);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
