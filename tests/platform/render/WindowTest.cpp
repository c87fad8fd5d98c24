// Window input: SDL events (queued through the Simulate calls) turned into WindowEvents.
#include "platform/render/Window.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <functional>

namespace platform {
namespace {

class WindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    window_->PollEvents();  // whatever the window system reported on opening
  }
};

// Movement keys and the digit row are read by their place on the keyboard, whatever they type there;
// a key that types a movement letter somewhere else moves nothing.
TEST_F(WindowTest, MovementKeysAndDigitsAreReadByTheirPlaceOnEveryLayout) {
  // USB HID usage ids of the places (what a US layout types there).
  constexpr int kW = 0x1A, kA = 0x04, kS = 0x16, kD = 0x07, kZ = 0x1D, kQ = 0x14, kComma = 0x36, kO = 0x12, kE = 0x08,
                kSemicolon = 0x33, kH = 0x0B, kOne = 0x1E, kTwo = 0x1F;
  struct Press {
    const char* layout;
    int place;
    char32_t typed;
    Key read;  // Key::Count: none
  } const presses[] = {
      {"QWERTY", kW, U'w', Key::W},         {"QWERTY", kA, U'a', Key::A},
      {"AZERTY", kW, U'z', Key::W},         {"AZERTY", kA, U'q', Key::A},
      {"AZERTY", kZ, U'w', Key::Count},     {"AZERTY", kQ, U'a', Key::Count},
      {"AZERTY", kOne, U'&', Key::Num1},    {"AZERTY", kTwo, 0xE9 /* é */, Key::Num2},
      {"QWERTZ", kS, U's', Key::S},         {"QWERTZ", kD, U'd', Key::D},
      {"Dvorak", kW, U',', Key::W},         {"Dvorak", kA, U'a', Key::A},
      {"Dvorak", kS, U'o', Key::S},         {"Dvorak", kD, U'e', Key::D},
      {"Dvorak", kComma, U'w', Key::Count}, {"Dvorak", kSemicolon, U's', Key::Count},
      {"Dvorak", kO, U'r', Key::Count},     {"Dvorak", kE, U'.', Key::Count},
      {"Dvorak", kH, U'd', Key::Count},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(std::string(p.layout) + " place " + std::to_string(p.place));
    window_->SimulateKeyAt(p.place, p.typed, true);
    const WindowEvents& down = window_->PollEvents();
    if (p.read == Key::Count) {
      EXPECT_TRUE(down.keys.empty());
    } else {
      ASSERT_EQ(down.keys.size(), 1u);
      EXPECT_EQ(down.keys[0].key, p.read);
      EXPECT_TRUE(window_->IsKeyHeld(p.read));
    }
    window_->SimulateKeyAt(p.place, p.typed, false);
    window_->PollEvents();
    if (p.read != Key::Count) {
      EXPECT_FALSE(window_->IsKeyHeld(p.read));
    }
  }
}

TEST_F(WindowTest, KeysAreTranslatedAndHeldUntilReleased) {
  window_->SimulateKey(Key::W, true);
  window_->SimulateKey(Key::Num7, true);
  const WindowEvents& down = window_->PollEvents();
  ASSERT_EQ(down.keys.size(), 2u);
  EXPECT_EQ(down.keys[0].key, Key::W);
  EXPECT_EQ(down.keys[1].key, Key::Num7);
  EXPECT_TRUE(down.WasKeyPressed(Key::W));
  EXPECT_TRUE(window_->IsKeyHeld(Key::W));

  const WindowEvents& quiet = window_->PollEvents();
  EXPECT_TRUE(quiet.keys.empty());
  EXPECT_FALSE(quiet.WasKeyPressed(Key::W));
  EXPECT_TRUE(window_->IsKeyHeld(Key::W));

  window_->SimulateKey(Key::W, false);
  const WindowEvents& up = window_->PollEvents();
  ASSERT_EQ(up.keys.size(), 1u);
  EXPECT_FALSE(up.keys[0].down);
  EXPECT_FALSE(up.WasKeyPressed(Key::W));
  EXPECT_FALSE(window_->IsKeyHeld(Key::W));
  EXPECT_TRUE(window_->IsKeyHeld(Key::Num7));
}

TEST_F(WindowTest, LosingFocusReleasesEveryHeldKey) {
  window_->SimulateKey(Key::Left, true);
  window_->SimulateKey(Key::Space, true);
  window_->PollEvents();
  window_->SimulateFocus(false);
  const WindowEvents& events = window_->PollEvents();
  EXPECT_TRUE(events.focusLost);
  EXPECT_FALSE(window_->IsKeyHeld(Key::Left));
  EXPECT_FALSE(window_->IsKeyHeld(Key::Space));
  window_->SimulateFocus(true);
  EXPECT_TRUE(window_->PollEvents().focusGained);
}

// Hidden and minimised count as leaving (a browser page raises hidden when it is put in the background),
// shown and restored as coming back; `away` follows the last of them and lasts from poll to poll.
TEST_F(WindowTest, HiddenAndMinimisedAreLeavingAndTheLastOfAPollDecidesAway) {
  struct Case {
    const char* name;
    std::function<void(Window&)> events;
    bool lost, gained, away;
  };
  const Case cases[] = {
      {"hidden", [](Window& w) { w.SimulateVisibility(false); }, true, false, true},
      {"shown", [](Window& w) { w.SimulateVisibility(true); }, false, true, false},
      {"minimised", [](Window& w) { w.SimulateMinimised(true); }, true, false, true},
      {"restored", [](Window& w) { w.SimulateMinimised(false); }, false, true, false},
      {"blurred and back in one poll",
       [](Window& w) {
         w.SimulateFocus(false);
         w.SimulateFocus(true);
       },
       true, true, false},
      {"back and hidden in one poll",
       [](Window& w) {
         w.SimulateFocus(true);
         w.SimulateVisibility(false);
       },
       true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_->SimulateKey(Key::Space, true);
    window_->PollEvents();
    c.events(*window_);
    const WindowEvents& events = window_->PollEvents();
    EXPECT_EQ(events.focusLost, c.lost);
    EXPECT_EQ(events.focusGained, c.gained);
    EXPECT_EQ(events.away, c.away);
    if (c.lost) {
      EXPECT_FALSE(window_->IsKeyHeld(Key::Space)) << "keys let go away from the window never arrive";
    }
    EXPECT_EQ(window_->PollEvents().away, c.away) << "kept until the next such event";
    window_->SimulateKey(Key::Space, false);
    window_->SimulateFocus(true);
    window_->PollEvents();
  }
}

TEST_F(WindowTest, MouseIsPointerZeroInWindowPixels) {
  window_->SimulateMouse(PointerEvent::Kind::Press, {100, 700});
  window_->SimulateMouse(PointerEvent::Kind::Move, {130, 650});
  window_->SimulateMouse(PointerEvent::Kind::Release, {140, 640});
  const WindowEvents& events = window_->PollEvents();
  ASSERT_EQ(events.pointers.size(), 3u);
  const PointerEvent::Kind kinds[] = {PointerEvent::Kind::Press, PointerEvent::Kind::Move, PointerEvent::Kind::Release};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(events.pointers[i].kind, kinds[i]);
    EXPECT_EQ(events.pointers[i].pointerId, 0);
  }
  EXPECT_EQ(events.pointers[1].position, glm::vec2(130, 650));
}

TEST_F(WindowTest, FingersGetSmallIdsThatAreReusedAfterRelease) {
  window_->SimulateFinger(PointerEvent::Kind::Press, 9001, {270, 480});
  window_->SimulateFinger(PointerEvent::Kind::Press, 42, {100, 100});
  window_->SimulateFinger(PointerEvent::Kind::Move, 9001, {300, 500});
  window_->SimulateFinger(PointerEvent::Kind::Release, 9001, {300, 500});
  window_->SimulateFinger(PointerEvent::Kind::Press, 77, {50, 60});
  window_->SimulateFinger(PointerEvent::Kind::Release, 12345, {0, 0});  // never went down: ignored
  const WindowEvents& events = window_->PollEvents();
  ASSERT_EQ(events.pointers.size(), 5u);
  EXPECT_EQ(events.pointers[0].pointerId, 1);
  EXPECT_EQ(events.pointers[1].pointerId, 2);
  EXPECT_EQ(events.pointers[2].pointerId, 1);
  EXPECT_EQ(events.pointers[3].kind, PointerEvent::Kind::Release);
  EXPECT_EQ(events.pointers[4].pointerId, 1);  // the first finger's id is free again
  EXPECT_NEAR(events.pointers[2].position.x, 300.0f, 0.5f);
  EXPECT_NEAR(events.pointers[2].position.y, 500.0f, 0.5f);
}

TEST_F(WindowTest, F11TogglesFullscreenBothWaysAndTheWindowGetsItsSizeBack) {
  ASSERT_FALSE(window_->IsFullscreen());
  const glm::ivec2 windowed = window_->WindowSize();
  window_->SimulateKey(Key::F11, true);
  window_->SimulateKey(Key::F11, false);
  EXPECT_TRUE(window_->PollEvents().WasKeyPressed(Key::F11));
  EXPECT_TRUE(window_->IsFullscreen());
  window_->SimulateKey(Key::F11, true);
  window_->SimulateKey(Key::F11, false);
  window_->PollEvents();
  EXPECT_FALSE(window_->IsFullscreen());
  EXPECT_EQ(window_->PollEvents().windowSize, windowed);
  window_->SetFullscreen(true);
  EXPECT_TRUE(window_->IsFullscreen());
  window_->SetFullscreen(true);  // asking again changes nothing
  window_->SetFullscreen(false);
  EXPECT_FALSE(window_->IsFullscreen());
  EXPECT_EQ(window_->WindowSize(), windowed);
}

TEST_F(WindowTest, ControllerStickHasADeadZoneAndUpIsPositive) {
  ASSERT_TRUE(window_->AttachVirtualController());
  EXPECT_TRUE(window_->PollEvents().controllerConnected);
  struct Case {
    glm::vec2 raw;
    glm::vec2 expected;
  };
  const Case cases[] = {
      {{0.1f, -0.1f}, {0.0f, 0.0f}},   // resting noise inside the dead zone
      {{0.0f, 1.0f}, {0.0f, 1.0f}},    // pushed fully away
      {{-1.0f, 0.0f}, {-1.0f, 0.0f}},  // fully left
      {{0.59f, 0.0f}, {0.5f, 0.0f}},   // half way between dead zone and full travel
  };
  for (const auto& c : cases) {
    window_->SetVirtualStick(c.raw);
    const glm::vec2 stick = window_->PollEvents().leftStick;
    EXPECT_NEAR(stick.x, c.expected.x, 0.01f) << c.raw.x << "," << c.raw.y;
    EXPECT_NEAR(stick.y, c.expected.y, 0.01f) << c.raw.x << "," << c.raw.y;
  }
  window_->SetVirtualButton(ControllerButton::A, true);
  const WindowEvents& pressed = window_->PollEvents();
  EXPECT_TRUE(pressed.WasButtonPressed(ControllerButton::A));
  EXPECT_FALSE(pressed.WasButtonPressed(ControllerButton::B));
  window_->SetVirtualButton(ControllerButton::A, false);
  const WindowEvents& released = window_->PollEvents();
  ASSERT_EQ(released.buttonReleases.size(), 1u);
  EXPECT_EQ(released.buttonReleases[0], ControllerButton::A);

  window_->DetachVirtualController();
  const WindowEvents& gone = window_->PollEvents();
  EXPECT_FALSE(gone.controllerConnected);
  EXPECT_EQ(gone.leftStick, glm::vec2(0.0f));
}

TEST_F(WindowTest, QuitIsReportedOnce) {
  window_->SimulateQuit();
  EXPECT_TRUE(window_->PollEvents().quit);
  EXPECT_FALSE(window_->PollEvents().quit);
}

TEST_F(WindowTest, TargetFrameRateRejectsNonPositiveValues) {
  window_->SetTargetFrameRate(30);
  EXPECT_EQ(window_->TargetFrameRate(), 30);
  window_->SetTargetFrameRate(0);
  EXPECT_EQ(window_->TargetFrameRate(), 30);
  EXPECT_THROW(Window(WindowConfig{.targetFrameRate = -1}), WindowError);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(KeepOnScreens, AWindowOpensWhereItWasWhenItsTopCanBeReachedElseCentred) {
  const std::vector<ScreenRect> two = {{{0, 0}, {1920, 1080}}, {{1920, -200}, {1280, 1024}}};
  struct Case {
    glm::ivec2 position;
    glm::ivec2 size;
    bool kept;
  } const cases[] = {
      {{100, 50}, {540, 960}, true},
      {{1920 + 300, -150}, {540, 960}, true},  // on the second screen, above the first one's top
      {{-200, 100}, {540, 960}, true},         // partly off the left edge, the grip's end on screen
      {{-530, 100}, {540, 960}, false},        // only a sliver on screen, the grip is not
      {{500, 1075}, {540, 960}, false},        // the grip is below the bottom edge
      {{500, -35}, {540, 960}, false},         // the title bar is above the top: cannot be grabbed
      {{3500, 100}, {540, 960}, false},        // right of both screens (a screen unplugged)
      {{1700, 1000}, {540, 960}, true},        // the grip's corner on the first screen
      {{-20000, -20000}, {540, 960}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position.x) + "," + std::to_string(c.position.y));
    EXPECT_EQ(KeepOnScreens(c.position, c.size, two).has_value(), c.kept);
  }
  EXPECT_FALSE(KeepOnScreens({0, 0}, {540, 960}, {}).has_value()) << "no screens: centre";
}

TEST_F(WindowTest, APlaceIsTakenAsGivenOnScreenAndCentredOffIt) {
  const std::vector<ScreenRect> screens = window_->Screens();
  ASSERT_FALSE(screens.empty());
  const ScreenRect screen = screens.front();
  const WindowPlacement there{screen.position + glm::ivec2(40, 30), {300, 400}, false};
  window_->Place(there);
  EXPECT_EQ(window_->Placement(), there);

  // Off every screen: the size is kept, the window centred.
  window_->Place({{-20000, -20000}, {300, 400}, false});
  const WindowPlacement centred = window_->Placement();
  EXPECT_EQ(centred.size, glm::ivec2(300, 400));
  EXPECT_EQ(centred.position, screen.position + (screen.size - glm::ivec2(300, 400)) / 2);

  // A size no screen holds is cut to the largest screen, one below 64 x 64 raised to it.
  window_->Place({there.position, {100000, 5}, false});
  EXPECT_LE(window_->Placement().size.x, screen.size.x);
  EXPECT_EQ(window_->Placement().size.y, 64);

  // Fullscreen: the placement keeps the windowed place to go back to.
  window_->Place({there.position, there.size, true});
  EXPECT_TRUE(window_->IsFullscreen());
  EXPECT_EQ(window_->Placement(), (WindowPlacement{there.position, there.size, true}));
  window_->SetFullscreen(false);
  EXPECT_EQ(window_->Placement(), there);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Controller mappings beyond SDL's own database: the files the game is given (its data folder's) and
// SDL_GAMECONTROLLERCONFIG_FILE, which wins for a controller both name.
TEST(ControllerMappings, TheDataFoldersFileAndTheEnvironmentsFileAddMappingsAndTheLatterWins) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  emberfrost::testing::TempDir dir("emberfrost-mappings");
  // GUIDs no real controller has, so SDL's own database knows neither.
  const std::string onlyData = "03000000e1be00000100000001000000";
  const std::string both = "03000000e1be00000200000001000000";
  auto write = [](const std::filesystem::path& file, const std::string& text) {
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  };
  const std::string buttons = ",a:b0,b:b1,start:b7,leftx:a0,lefty:a1,platform:Linux,\n";
  write(dir / "gamecontrollerdb.txt",
        "# a player's own pads\n" + onlyData + ",Data Pad" + buttons + both + ",Data Twin" + buttons);
  write(dir / "env.txt", both + ",Environment Twin" + buttons);
  setenv("SDL_GAMECONTROLLERCONFIG_FILE", (dir / "env.txt").c_str(), 1);
  std::unique_ptr<Window> window;
  try {
    WindowConfig config;
    config.pacing = FramePacing::Unlimited;
    config.controllerMappingFiles = {(dir / "gamecontrollerdb.txt").string(), (dir / "missing.txt").string()};
    window = std::make_unique<Window>(config);
  } catch (const WindowError& e) {
    unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
    GTEST_SKIP() << e.what();
  }
  unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
  EXPECT_NE(window->ControllerMapping(onlyData).find("Data Pad"), std::string::npos)
      << window->ControllerMapping(onlyData);
  EXPECT_NE(window->ControllerMapping(both).find("Environment Twin"), std::string::npos)
      << window->ControllerMapping(both);
  EXPECT_EQ(window->ControllerMapping("03000000e1be00000300000001000000"), "");
}

}  // namespace
}  // namespace platform
