#include "platform/render/Window.h"

#include "platform/render/GlApi.h"
#include "platform/render/KeepDriverLoaded.h"
#include "platform/runtime/Log.h"
#include "platform/web/Page.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include <fmt/format.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

namespace {

#ifdef __EMSCRIPTEN__
// Resumes on the page's next animation frame (the build unwinds and rewinds the stack around it). The
// first call notes when the first frame went out, for the page's load-time figure.
// Module.frameWorkMs keeps the last frames' work (from resuming to the next present) for the page's figures.
// The body is JavaScript: clang-format would split its operators (=== into == =).
// clang-format off
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
  var now = performance.now();
  if (Module.firstFrameAt === undefined) {
    Module.firstFrameAt = now;
    Module.frameWorkMs = [];
  } else if (Module.resumedAt !== undefined) {
    Module.frameWorkMs.push(now - Module.resumedAt);
    if (Module.frameWorkMs.length > 4000) Module.frameWorkMs.splice(0, 2000);
  }
  await new Promise(function(resolve) { requestAnimationFrame(resolve); });
  Module.resumedAt = performance.now();
});
// clang-format on

// The screen's own ratio; the canvas's is set by SDL from emscripten_get_device_pixel_ratio, which the
// page's library (pixel-ratio.js) keeps at or below Module.pixelRatioCap.
EM_JS(double, ScreenPixelRatioInPage, (), { return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0; });
EM_JS(void, SetPixelRatioCapInPage, (double cap), { Module.pixelRatioCap = cap; });
#endif

constexpr float kStickDeadZone = 0.18f;  // fraction of full travel ignored around the centre

// Movement letters and the digit row are read by their place on the keyboard (scancode), so that WASD
// is the same four keys on AZERTY, QWERTZ or Dvorak and "1" is the key left of "2" even where it types
// "&"; they are never read by what they type (an AZERTY "A" key, where QWERTY has Q, is not "left").
// The other keys are read by what they mean (keycode): Escape, Enter, the arrows and the F keys.
Key TranslateKey(const SDL_Keysym& keysym) {
  switch (keysym.scancode) {
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_0: return Key::Num0;
    default: break;
  }
  if (keysym.scancode >= SDL_SCANCODE_1 && keysym.scancode <= SDL_SCANCODE_9) {
    return static_cast<Key>(static_cast<int>(Key::Num1) + (keysym.scancode - SDL_SCANCODE_1));
  }
  switch (keysym.sym) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F4: return Key::F4;
    case SDLK_F11: return Key::F11;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    default: return Key::Count;
  }
}

bool TranslateButton(Uint8 sdlButton, ControllerButton& out) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: out = ControllerButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = ControllerButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = ControllerButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = ControllerButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = ControllerButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = ControllerButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = ControllerButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = ControllerButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = ControllerButton::DPadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = ControllerButton::DPadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = ControllerButton::DPadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = ControllerButton::DPadRight; return true;
    default: return false;
  }
}

// Maps a raw axis to [-1, 1] with a radial dead zone so a resting stick reads exactly zero.
glm::vec2 ShapeStick(Sint16 rawX, Sint16 rawY) {
  glm::vec2 v{static_cast<float>(rawX) / 32767.0f, -static_cast<float>(rawY) / 32767.0f};
  v = glm::clamp(v, glm::vec2(-1.0f), glm::vec2(1.0f));
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length <= kStickDeadZone) return glm::vec2(0.0f);
  const float scaled = std::min(1.0f, (length - kStickDeadZone) / (1.0f - kStickDeadZone));
  return v * (scaled / length);
}

std::string GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

}  // namespace

void WindowEvents::Clear() {
  quit = focusLost = focusGained = resized = false;
  pointers.clear();
  keys.clear();
  textInput.clear();
  buttonPresses.clear();
  buttonReleases.clear();
}

bool WindowEvents::WasKeyPressed(Key key) const {
  return std::any_of(keys.begin(), keys.end(),
                     [key](const KeyEvent& e) { return e.key == key && e.down && !e.repeat; });
}

bool WindowEvents::WasButtonPressed(ControllerButton button) const {
  return std::find(buttonPresses.begin(), buttonPresses.end(), button) != buttonPresses.end();
}

struct Window::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoSubsystem = false;
  bool controllerSubsystem = false;
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  WindowEvents events;
  std::array<bool, static_cast<std::size_t>(Key::Count)> held{};
  std::map<SDL_FingerID, int> fingers;  // finger -> pointer id
  bool mouseDown = false;
  bool vsync = false;
  bool toggleWithF11 = true;
  FramePacing pacing = FramePacing::VSync;
  int targetFrameRate = 60;
  int refreshRate = 0;
  std::chrono::steady_clock::time_point nextFrame{};
  // Some drivers accept swap interval 1 and still return at once (SDL's offscreen driver does): the first
  // presents are timed, and if they come far faster than any display refreshes, the limiter takes over.
  int vsyncProbeFrames = 0;
  std::chrono::steady_clock::time_point vsyncProbeStart{};
  std::function<void(const void*)> nativeHook;
  SDL_Joystick* virtualJoystick = nullptr;
  int virtualDevice = -1;
  glm::ivec2 windowedPosition{0};  // where the window was before fullscreen, to go back to
  glm::ivec2 windowedSize{0};
  float pixelRatioCap = 0.0f;  // the canvas's ratio asked for (browser only; 0: the screen's)

  ~State() {
    for (auto& [id, controller] : controllers) SDL_GameControllerClose(controller);
    DetachVirtual();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (controllerSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoSubsystem) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void DetachVirtual() {
    if (virtualJoystick) SDL_JoystickClose(virtualJoystick);
    virtualJoystick = nullptr;
    if (virtualDevice < 0) return;
    // Device indices shift as devices come and go; find ours again by its virtual flag.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickIsVirtual(i)) {
        SDL_JoystickDetachVirtual(i);
        break;
      }
    }
    virtualDevice = -1;
  }

  int NextFingerId() const {
    int id = 1;
    for (;;) {
      const bool used = std::any_of(fingers.begin(), fingers.end(), [id](const auto& f) { return f.second == id; });
      if (!used) return id;
      ++id;
    }
  }

  void OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (controllers.count(id)) {
      SDL_GameControllerClose(controller);
      return;
    }
    controllers[id] = controller;
    LogInfo(fmt::format("Controller connected: {}",
                        SDL_GameControllerName(controller) ? SDL_GameControllerName(controller) : "?"));
  }

  void UpdatePacing() {
    vsync = false;
    if (pacing == FramePacing::VSync) {
      vsync = SDL_GL_SetSwapInterval(1) == 0;
      if (!vsync) LogInfo(fmt::format("VSync not available ({}); using the frame limiter", SDL_GetError()));
    } else {
      SDL_GL_SetSwapInterval(0);
    }
    SDL_DisplayMode mode{};
    refreshRate =
        SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0 ? mode.refresh_rate : 0;
    nextFrame = std::chrono::steady_clock::now();
    vsyncProbeFrames = 0;
  }

  void ProbeVSync() {
    constexpr int kProbeFrames = 20;
    if (!vsync || vsyncProbeFrames > kProbeFrames) return;
    const auto now = std::chrono::steady_clock::now();
    if (vsyncProbeFrames++ == 0) {
      vsyncProbeStart = now;
      return;
    }
    if (vsyncProbeFrames <= kProbeFrames) return;
    // No display refreshes above 500 Hz: 20 presents in under 40 ms were not held by vsync.
    const double seconds = std::chrono::duration<double>(now - vsyncProbeStart).count();
    if (seconds < (kProbeFrames - 1) * 0.002) {
      vsync = false;
      nextFrame = now;
      LogInfo(fmt::format("VSync does not hold frames here ({} presents in {:.1f} ms); using the frame limiter",
                          kProbeFrames - 1, seconds * 1000.0));
    }
  }

  void WaitForNextFrame();  // the limiter's sleep to the next frame's start

  // The limiter runs without vsync, and also with it when the display refreshes clearly faster than
  // the target (a 144 Hz screen would otherwise run the game at 144 frames per second).
  bool LimiterActive() const {
    if (pacing == FramePacing::Unlimited) return false;
    if (pacing == FramePacing::Limiter || !vsync) return true;
    return refreshRate > targetFrameRate + 5;
  }
};

namespace {

// SDL's own database knows the common controllers; these files add to it (later ones win for a GUID).
void LoadControllerMappings(std::vector<std::string> files) {
  constexpr std::uintmax_t kMaxBytes = 4u << 20;  // the community database is about half a megabyte
  const char* fromEnvironment = std::getenv("SDL_GAMECONTROLLERCONFIG_FILE");
  const bool named = fromEnvironment && *fromEnvironment;
  if (named) files.emplace_back(fromEnvironment);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
      // A data folder's file is optional; one named on purpose should be there.
      if (named && i + 1 == files.size())
        LogWarn(fmt::format("controllers: SDL_GAMECONTROLLERCONFIG_FILE names \"{}\", which does not exist", file));
      continue;
    }
    if (!std::filesystem::is_regular_file(status) || std::filesystem::file_size(file, ec) > kMaxBytes || ec) {
      LogWarn(
          fmt::format("controllers: \"{}\" is not a mapping file (a regular file of at most 4 MB); not read", file));
      continue;
    }
    const int added = SDL_GameControllerAddMappingsFromFile(file.c_str());
    if (added < 0) {
      LogWarn(fmt::format("controllers: could not read the mappings of \"{}\": {}", file, SDL_GetError()));
    } else {
      LogInfo(fmt::format("controllers: mappings read from \"{}\" ({} new)", file, added));
    }
  }
}

}  // namespace

std::optional<glm::ivec2> KeepOnScreens(glm::ivec2 position, glm::ivec2 size, const std::vector<ScreenRect>& screens) {
  // The grip: the middle half of the window's top 40 px.
  const glm::ivec2 gripMin(position.x + size.x / 4, position.y);
  const glm::ivec2 gripSize(std::max(size.x / 2, 1), std::clamp(size.y, 1, 40));
  const glm::ivec2 need = glm::min(gripSize, glm::ivec2(32, 8));
  for (const ScreenRect& screen : screens) {
    const glm::ivec2 low = glm::max(gripMin, screen.position);
    const glm::ivec2 high = glm::min(gripMin + gripSize, screen.position + screen.size);
    if (high.x - low.x >= need.x && high.y - low.y >= need.y) return position;
  }
  return std::nullopt;
}

std::optional<std::string> MissingDisplay(const std::function<std::optional<std::string>(const char* name)>& env) {
#ifdef __EMSCRIPTEN__
  (void)env;
  return std::nullopt;
#else
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const std::optional<std::string> value = env(name);
    if (value && !value->empty()) return std::nullopt;
  }
  return std::string(
      "there is no display to open the game window on (DISPLAY and WAYLAND_DISPLAY are not set). "
      "Run it from a desktop session, use --headless to play without a window, or choose a video "
      "driver with SDL_VIDEODRIVER (offscreen draws without a display)");
#endif
}

Window::Window(const WindowConfig& config) : state_(std::make_unique<State>()) {
  if (config.targetFrameRate <= 0) {
    throw WindowError("window: targetFrameRate must be > 0, got " + std::to_string(config.targetFrameRate));
  }
  const std::string hint = " Run with --headless to play without a window.";
  // Touch screens deliver finger events; the synthetic mouse copies would double every press.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
#ifdef __EMSCRIPTEN__
  // Present waits for the page's animation frame itself; SDL's own yield in the swap is not wanted.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw WindowError(std::string("could not start the video system: ") + SDL_GetError() + "." + hint);
  }
  state_->videoSubsystem = true;
  state_->controllerSubsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!state_->controllerSubsystem) LogInfo(fmt::format("Game controllers unavailable: {}", SDL_GetError()));
  if (state_->controllerSubsystem) LoadControllerMappings(config.controllerMappingFiles);

#ifdef EMBERFROST_GL_ES
  // WebGL2: an OpenGL ES 3.0 context on the page's canvas.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
  const glm::ivec2 size = glm::max(config.size, glm::ivec2(64));

  const auto tryCreate = [&](int samples) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    state_->window =
        SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (!state_->window) return false;
    state_->context = SDL_GL_CreateContext(state_->window);
    if (state_->context) return true;
    SDL_DestroyWindow(state_->window);
    state_->window = nullptr;
    return false;
  };
  if (!tryCreate(config.msaaSamples) && (config.msaaSamples == 0 || !tryCreate(0))) {
    throw WindowError(
        std::string("could not create a window with an " EMBERFROST_GL_CONTEXT_NAME " context (video driver \"") +
        (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") + "\"): " + SDL_GetError() + "." + hint);
  }
  SDL_GL_MakeCurrent(state_->window, state_->context);
  KeepDriverLoadedForLeakReport();

  state_->pacing = config.pacing;
  state_->targetFrameRate = config.targetFrameRate;
  state_->toggleWithF11 = config.toggleFullscreenWithF11;
  state_->UpdatePacing();
  if (state_->controllerSubsystem) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) state_->OpenController(i);
  }
  state_->events.windowSize = WindowSize();
  state_->events.drawableSize = DrawableSize();
  LogInfo(fmt::format("Window {}x{} ({}), GL {} on {}", size.x, size.y, VideoDriver(), GlVersion(), GlRenderer()));
}

// Defined here because unique_ptr needs the complete State to delete it; the clean-up itself is in
// ~State.
Window::~Window() = default;

const WindowEvents& Window::PollEvents() {
  State& s = *state_;
  WindowEvents& ev = s.events;
  ev.Clear();
  const glm::vec2 windowSize = WindowSize();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (s.nativeHook) s.nativeHook(&e);
    switch (e.type) {
      case SDL_QUIT: ev.quit = true; break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED:
            // Keys released while another window has focus never reach us; drop them all.
            ev.focusLost = true;
            ev.away = true;
            s.held.fill(false);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            ev.focusGained = true;
            ev.away = false;
            break;
          default: break;
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) ev.resized = true;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) ev.quit = true;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const Key key = TranslateKey(e.key.keysym);
        if (key == Key::Count) break;  // not a key the game uses
        const bool down = e.type == SDL_KEYDOWN;
        s.held[static_cast<std::size_t>(key)] = down;
        ev.keys.push_back({key, down, e.key.repeat != 0});
        if (key == Key::F11 && down && !e.key.repeat && s.toggleWithF11) ToggleFullscreen();
        break;
      }
      case SDL_TEXTINPUT: ev.textInput += e.text.text; break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        s.mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
        ev.pointers.push_back({s.mouseDown ? PointerEvent::Kind::Press : PointerEvent::Kind::Release,
                               {static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                               0});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        ev.pointers.push_back(
            {PointerEvent::Kind::Move, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, 0});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const glm::vec2 position{e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y};
        if (e.type == SDL_FINGERDOWN) {
          const int id = s.NextFingerId();
          s.fingers[e.tfinger.fingerId] = id;
          ev.pointers.push_back({PointerEvent::Kind::Press, position, id});
          break;
        }
        const auto found = s.fingers.find(e.tfinger.fingerId);
        if (found == s.fingers.end()) break;
        const bool up = e.type == SDL_FINGERUP;
        ev.pointers.push_back({up ? PointerEvent::Kind::Release : PointerEvent::Kind::Move, position, found->second});
        if (up) s.fingers.erase(found);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED: s.OpenController(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: {
        const auto found = s.controllers.find(e.cdevice.which);
        if (found != s.controllers.end()) {
          SDL_GameControllerClose(found->second);
          s.controllers.erase(found);
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        ControllerButton button{};
        if (!TranslateButton(e.cbutton.button, button)) break;
        (e.type == SDL_CONTROLLERBUTTONDOWN ? ev.buttonPresses : ev.buttonReleases).push_back(button);
        break;
      }
      default: break;
    }
  }
  ev.controllerConnected = !s.controllers.empty();
  ev.leftStick = glm::vec2(0.0f);
  if (!s.controllers.empty()) {
    SDL_GameController* controller = s.controllers.begin()->second;
    ev.leftStick = ShapeStick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX),
                              SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
  }
  ev.windowSize = WindowSize();
  ev.drawableSize = DrawableSize();
  return ev;
}

bool Window::IsKeyHeld(Key key) const {
  const auto index = static_cast<std::size_t>(key);
  return index < state_->held.size() && state_->held[index];
}

void Window::Present() {
  State& s = *state_;
  SDL_GL_SwapWindow(s.window);
#ifdef __EMSCRIPTEN__
  // The page shows the frame once control goes back to the browser: wait there for its next animation
  // frame, which also paces the game to the display (a blocking wait would freeze the page).
  PublishPageProbe();
  WaitForAnimationFrame();
  return;
#endif
  s.ProbeVSync();
  if (!s.LimiterActive()) return;
  s.WaitForNextFrame();
}

void Window::Hold() {
  State& s = *state_;
#ifdef __EMSCRIPTEN__
  PublishPageProbe();
  WaitForAnimationFrame();
  return;
#endif
  // No swap to wait on: the limiter keeps the pace, also where vsync would have.
  if (s.pacing != FramePacing::Unlimited) s.WaitForNextFrame();
}

void Window::State::WaitForNextFrame() {
  State& s = *this;
  using clock = std::chrono::steady_clock;
  const auto period =
      std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / s.targetFrameRate));
  const auto now = clock::now();
  s.nextFrame += period;
  // After a long stall (loading, a debugger) start a fresh schedule instead of racing to catch up.
  if (s.nextFrame < now - period) s.nextFrame = now;
  // Sleep most of the wait, then spin the last millisecond: sleeps overshoot by up to a millisecond.
  const auto coarse = s.nextFrame - std::chrono::milliseconds(1);
  if (coarse > now) std::this_thread::sleep_until(coarse);
  while (clock::now() < s.nextFrame) std::this_thread::yield();
}

void Window::SetTargetFrameRate(int framesPerSecond) {
  if (framesPerSecond <= 0) {
    LogError(fmt::format("window: target frame rate must be > 0, got {}; keeping {}", framesPerSecond,
                         state_->targetFrameRate));
    return;
  }
  state_->targetFrameRate = framesPerSecond;
}

int Window::TargetFrameRate() const { return state_->targetFrameRate; }
bool Window::IsVSyncActive() const { return state_->vsync; }

double Window::FramePeriod() const {
  const State& s = *state_;
  const double target = 1.0 / s.targetFrameRate;
  if (s.vsync && s.refreshRate > 0) return std::max(target, 1.0 / s.refreshRate);
  return target;
}

// Desktop fullscreen, with the window's own place and size kept for the way back. Without a window
// manager (a bare X server) nobody acts on the fullscreen request: the window is moved over the whole
// display and put back by hand, so the window, SDL's idea of its size and the picture agree either way.
// With a window manager these moves are what it does anyway.
void Window::SetFullscreen(bool fullscreen) {
  State& s = *state_;
  if (fullscreen == IsFullscreen()) return;
#ifndef __EMSCRIPTEN__
  if (fullscreen) {
    SDL_GetWindowPosition(s.window, &s.windowedPosition.x, &s.windowedPosition.y);
    SDL_GetWindowSize(s.window, &s.windowedSize.x, &s.windowedSize.y);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(s.window)), &bounds) == 0) {
      SDL_SetWindowPosition(s.window, bounds.x, bounds.y);
      SDL_SetWindowSize(s.window, bounds.w, bounds.h);
    }
  }
#endif
  if (SDL_SetWindowFullscreen(s.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    LogWarn(fmt::format("window: could not {} fullscreen: {}", fullscreen ? "enter" : "leave", SDL_GetError()));
  }
#ifndef __EMSCRIPTEN__
  if (!fullscreen && s.windowedSize.x > 0) {
    SDL_SetWindowSize(s.window, s.windowedSize.x, s.windowedSize.y);
    SDL_SetWindowPosition(s.window, s.windowedPosition.x, s.windowedPosition.y);
  }
#endif
  const glm::ivec2 size = WindowSize();
  LogInfo(fmt::format("window: {} ({}x{})", IsFullscreen() ? "fullscreen" : "windowed", size.x, size.y));
}

// The desktop flag contains SDL's plain fullscreen bit, so this is true for either kind.
bool Window::IsFullscreen() const { return (SDL_GetWindowFlags(state_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
void Window::ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(state_->window, title.c_str()); }

void Window::Show() { SDL_ShowWindow(state_->window); }

std::vector<ScreenRect> Window::Screens() const {
  std::vector<ScreenRect> screens;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) == 0) screens.push_back({{bounds.x, bounds.y}, {bounds.w, bounds.h}});
  }
  return screens;
}

WindowPlacement Window::Placement() const {
  const State& s = *state_;
  WindowPlacement placement;
  placement.fullscreen = IsFullscreen();
  if (placement.fullscreen && s.windowedSize.x > 0) {
    placement.position = s.windowedPosition;
    placement.size = s.windowedSize;
  } else {
    SDL_GetWindowPosition(s.window, &placement.position.x, &placement.position.y);
    placement.size = WindowSize();
  }
  return placement;
}

void Window::Place(const WindowPlacement& placement) {
  State& s = *state_;
  SetFullscreen(false);
  const std::vector<ScreenRect> screens = Screens();
  glm::ivec2 largest(64);
  for (const ScreenRect& screen : screens) largest = glm::max(largest, screen.size);
  const glm::ivec2 size = glm::clamp(placement.size, glm::ivec2(64), largest);
  SDL_SetWindowSize(s.window, size.x, size.y);
  if (const std::optional<glm::ivec2> at = KeepOnScreens(placement.position, size, screens)) {
    SDL_SetWindowPosition(s.window, at->x, at->y);
  } else {
    SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    LogInfo(fmt::format("window: the stored place ({}, {}) is off every screen; centred", placement.position.x,
                        placement.position.y));
  }
  if (placement.fullscreen) SetFullscreen(true);
}

std::string Window::MovementKeyLabels() const {
  std::string labels;
  for (SDL_Scancode place : {SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D}) {
    const std::string name = SDL_GetKeyName(SDL_GetKeyFromScancode(place));
    // One character, upper case where it has one (SDL names letters in upper case already); a longer
    // name (a dead key, an unknown key) would make a poor label.
    if (name.empty() || name.size() > 4 || (name.size() > 1 && static_cast<unsigned char>(name[0]) < 0x80))
      return "WASD";
    labels += name;
  }
  return labels;
}

std::string Window::ControllerMapping(const std::string& guid) const {
  char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid.c_str()));
  if (!mapping) return {};
  std::string text = mapping;
  SDL_free(mapping);
  return text;
}

void Window::SetSize(const glm::ivec2& size) {
  const glm::ivec2 clamped = glm::max(size, glm::ivec2(64));
  SDL_SetWindowSize(state_->window, clamped.x, clamped.y);
}

glm::ivec2 Window::WindowSize() const {
  glm::ivec2 size{0};
  SDL_GetWindowSize(state_->window, &size.x, &size.y);
  return size;
}

float Window::ScreenPixelRatio() const {
#ifdef __EMSCRIPTEN__
  return static_cast<float>(ScreenPixelRatioInPage());
#else
  const glm::ivec2 window = WindowSize(), drawable = DrawableSize();
  return window.y > 0 ? static_cast<float>(drawable.y) / static_cast<float>(window.y) : 1.0f;
#endif
}

bool Window::CanLowerPixelRatio() const {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

void Window::SetPixelRatio(float ratio) {
#ifdef __EMSCRIPTEN__
  State& s = *state_;
  if (!(ratio > 0.0f) || std::abs(ratio - s.pixelRatioCap) < 1e-3f) return;
  s.pixelRatioCap = ratio;
  SetPixelRatioCapInPage(ratio);
  // SDL reads the ratio again when the window is sized: the same size, the canvas's new ratio.
  int w = 0, h = 0;
  SDL_GetWindowSize(s.window, &w, &h);
  if (w > 0 && h > 0) SDL_SetWindowSize(s.window, w, h);
  const glm::ivec2 drawable = DrawableSize();
  LogInfo(fmt::format("window: the canvas is drawn at {:.2f} pixels per page pixel ({}x{})",
                      std::min(ratio, ScreenPixelRatio()), drawable.x, drawable.y));
#else
  (void)ratio;
#endif
}

glm::ivec2 Window::DrawableSize() const {
  glm::ivec2 size{0};
  SDL_GL_GetDrawableSize(state_->window, &size.x, &size.y);
  return size;
}

std::string Window::GlVersion() const { return GlString(GL_VERSION); }
std::string Window::GlRenderer() const { return GlString(GL_RENDERER); }
std::string Window::VideoDriver() const {
  const char* name = SDL_GetCurrentVideoDriver();
  return name ? name : "";
}

namespace {

// The key of a US layout that means `key`: its place and what it types there.
SDL_Keysym UsKeysymOf(Key key) {
  SDL_Keysym keysym{};
  auto set = [&keysym](SDL_Scancode scancode, SDL_Keycode sym) {
    keysym.scancode = scancode;
    keysym.sym = sym;
  };
  switch (key) {
    case Key::W: set(SDL_SCANCODE_W, SDLK_w); break;
    case Key::A: set(SDL_SCANCODE_A, SDLK_a); break;
    case Key::S: set(SDL_SCANCODE_S, SDLK_s); break;
    case Key::D: set(SDL_SCANCODE_D, SDLK_d); break;
    case Key::Up: set(SDL_SCANCODE_UP, SDLK_UP); break;
    case Key::Down: set(SDL_SCANCODE_DOWN, SDLK_DOWN); break;
    case Key::Left: set(SDL_SCANCODE_LEFT, SDLK_LEFT); break;
    case Key::Right: set(SDL_SCANCODE_RIGHT, SDLK_RIGHT); break;
    case Key::Escape: set(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); break;
    case Key::Space: set(SDL_SCANCODE_SPACE, SDLK_SPACE); break;
    case Key::Enter: set(SDL_SCANCODE_RETURN, SDLK_RETURN); break;
    case Key::F1: set(SDL_SCANCODE_F1, SDLK_F1); break;
    case Key::F2: set(SDL_SCANCODE_F2, SDLK_F2); break;
    case Key::F3: set(SDL_SCANCODE_F3, SDLK_F3); break;
    case Key::F4: set(SDL_SCANCODE_F4, SDLK_F4); break;
    case Key::F11: set(SDL_SCANCODE_F11, SDLK_F11); break;
    case Key::Backspace: set(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE); break;
    case Key::Tab: set(SDL_SCANCODE_TAB, SDLK_TAB); break;
    case Key::Num0: set(SDL_SCANCODE_0, SDLK_0); break;
    default:
      if (key >= Key::Num1 && key <= Key::Num9) {
        const int n = static_cast<int>(key) - static_cast<int>(Key::Num1);
        set(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + n), SDLK_1 + n);
      }
      break;
  }
  return keysym;
}

void PushKeyEvent(SDL_Window* window, const SDL_Keysym& keysym, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(window);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym = keysym;
  SDL_PushEvent(&e);
}

}  // namespace

void Window::SimulateKey(Key key, bool down) { PushKeyEvent(state_->window, UsKeysymOf(key), down); }

void Window::SimulateKeyAt(int usbUsage, char32_t typed, bool down) {
  SDL_Keysym keysym{};
  keysym.scancode = static_cast<SDL_Scancode>(usbUsage);  // SDL's scancodes are the USB usage ids
  keysym.sym = static_cast<SDL_Keycode>(typed);           // and its keycodes of printable keys what they type
  PushKeyEvent(state_->window, keysym, down);
}

void Window::SimulateMouse(PointerEvent::Kind kind, const glm::vec2& position) {
  SDL_Event e{};
  const int x = static_cast<int>(std::lround(position.x));
  const int y = static_cast<int>(std::lround(position.y));
  if (kind == PointerEvent::Kind::Move) {
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(state_->window);
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.type = kind == PointerEvent::Kind::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(state_->window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = kind == PointerEvent::Kind::Press ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

void Window::SimulateFinger(PointerEvent::Kind kind, std::int64_t finger, const glm::vec2& position) {
  const glm::vec2 size = glm::max(glm::vec2(WindowSize()), glm::vec2(1.0f));
  SDL_Event e{};
  e.type = kind == PointerEvent::Kind::Press  ? SDL_FINGERDOWN
           : kind == PointerEvent::Kind::Move ? SDL_FINGERMOTION
                                              : SDL_FINGERUP;
  e.tfinger.fingerId = finger;
  e.tfinger.x = position.x / size.x;
  e.tfinger.y = position.y / size.y;
  e.tfinger.windowID = SDL_GetWindowID(state_->window);
  SDL_PushEvent(&e);
}

// Pushes a window event as SDL raises it for this window, for tests.
static void PushWindowEvent(SDL_Window* window, Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window);
  e.window.event = event;
  SDL_PushEvent(&e);
}

void Window::SimulateFocus(bool gained) {
  PushWindowEvent(state_->window, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void Window::SimulateVisibility(bool shown) {
  PushWindowEvent(state_->window, shown ? SDL_WINDOWEVENT_SHOWN : SDL_WINDOWEVENT_HIDDEN);
}

void Window::SimulateMinimised(bool minimised) {
  PushWindowEvent(state_->window, minimised ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
}

void Window::SimulateQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

namespace {

int SdlButtonOf(ControllerButton button) {
  switch (button) {
    case ControllerButton::A: return SDL_CONTROLLER_BUTTON_A;
    case ControllerButton::B: return SDL_CONTROLLER_BUTTON_B;
    case ControllerButton::X: return SDL_CONTROLLER_BUTTON_X;
    case ControllerButton::Y: return SDL_CONTROLLER_BUTTON_Y;
    case ControllerButton::Back: return SDL_CONTROLLER_BUTTON_BACK;
    case ControllerButton::Start: return SDL_CONTROLLER_BUTTON_START;
    case ControllerButton::LeftShoulder: return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case ControllerButton::RightShoulder: return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case ControllerButton::DPadUp: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case ControllerButton::DPadDown: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case ControllerButton::DPadLeft: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case ControllerButton::DPadRight: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    default: return SDL_CONTROLLER_BUTTON_INVALID;
  }
}

Sint16 RawAxis(float value) { return static_cast<Sint16>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

bool Window::AttachVirtualController() {
  State& s = *state_;
  if (!s.controllerSubsystem) {
    LogError("window: no virtual controller: the game controller system did not start");
    return false;
  }
  if (s.virtualDevice >= 0) return true;
  // SDL drops stick and button changes while no window has focus; synthetic input must arrive anyway
  // (an offscreen window never gets focus).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  s.virtualDevice = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (s.virtualDevice < 0) {
    LogError(fmt::format("window: no virtual controller: {}", SDL_GetError()));
    return false;
  }
  s.virtualJoystick = SDL_JoystickOpen(s.virtualDevice);
  if (!s.virtualJoystick) {
    LogError(fmt::format("window: virtual controller does not open: {}", SDL_GetError()));
    s.DetachVirtual();
    return false;
  }
  return true;
}

void Window::SetVirtualStick(const glm::vec2& value) {
  if (!state_->virtualJoystick) return;
  SDL_JoystickSetVirtualAxis(state_->virtualJoystick, SDL_CONTROLLER_AXIS_LEFTX, RawAxis(value.x));
  SDL_JoystickSetVirtualAxis(state_->virtualJoystick, SDL_CONTROLLER_AXIS_LEFTY, RawAxis(-value.y));
}

void Window::SetVirtualButton(ControllerButton button, bool down) {
  const int index = SdlButtonOf(button);
  if (!state_->virtualJoystick || index < 0) return;
  SDL_JoystickSetVirtualButton(state_->virtualJoystick, index, down ? SDL_PRESSED : SDL_RELEASED);
}

void Window::DetachVirtualController() { state_->DetachVirtual(); }

// Lent, not given: the handles stay owned by the window and end with it. UiRenderer casts them
// back for its backends.
void* Window::NativeWindow() const { return state_->window; }
void* Window::NativeContext() const { return state_->context; }
// One hook at a time: a new one replaces the last, and an empty one switches it off.
void Window::SetNativeEventHook(std::function<void(const void*)> hook) { state_->nativeHook = std::move(hook); }

}  // namespace platform
