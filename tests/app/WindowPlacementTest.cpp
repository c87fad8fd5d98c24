// The window's place kept in the profile: a place a person leaves the window at is stored once it has
// held for a second (and at the end of the run), and the next window opens there, or centred when that
// place is off every screen now.
#include "app/WindowPlacement.h"
#include "platform/prefs/PrefsStore.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

namespace emberfrost::app {
namespace {

class WindowPlacementTest : public platform::WindowFixture {
 protected:
  std::unique_ptr<platform::PrefsStore> store_ = platform::PrefsStore::InMemory();
  platform::ScreenRect Screen() const { return window_->Screens().at(0); }
};

TEST_F(WindowPlacementTest, APlaceHeldForASecondIsStoredAndTheNextWindowOpensThere) {
  const platform::WindowPlacement there{Screen().position + glm::ivec2(60, 40), {360, 640}, false};
  {
    WindowPlacementKeeper keeper(*window_, *store_);
    EXPECT_FALSE(StoredWindowPlacement(*store_)) << "nothing stored before the window was moved";
    window_->Place(there);  // as a person drags and resizes it
    for (int frame = 0; frame < 30; ++frame) keeper.AfterFrame(1.0 / 60.0);
    EXPECT_FALSE(StoredWindowPlacement(*store_)) << "stored while it may still be moving";
    for (int frame = 0; frame < 40; ++frame) keeper.AfterFrame(1.0 / 60.0);
    EXPECT_EQ(StoredWindowPlacement(*store_), there);
    // Fullscreen at the end of the run: stored as it closes, with the windowed place to go back to.
    window_->SetFullscreen(true);
  }
  EXPECT_EQ(StoredWindowPlacement(*store_), (platform::WindowPlacement{there.position, there.size, true}));

  window_.reset();
  platform::WindowConfig config;
  config.pacing = platform::FramePacing::Unlimited;
  config.hidden = true;
  window_ = std::make_unique<platform::Window>(config);
  WindowPlacementKeeper next(*window_, *store_);
  EXPECT_TRUE(window_->IsFullscreen());
  window_->SetFullscreen(false);
  EXPECT_EQ(window_->Placement(), there);
}

TEST_F(WindowPlacementTest, AStoredPlaceOffEveryScreenOpensCentredAndDamagedValuesAreKeptInBounds) {
  struct Case {
    const char* what;
    int32_t x, y, width, height, fullscreen;
    bool centred;
  } const cases[] = {
      {"a screen that is gone", -20000, 300, 360, 640, 0, true},
      {"far below", 100, 90000, 360, 640, 0, true},
      {"no size", 50, 50, 0, -7, 0, false},
      {"a stray fullscreen value", 50, 50, 360, 640, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store_->SetInt(kWindowXKey, c.x);
    store_->SetInt(kWindowYKey, c.y);
    store_->SetInt(kWindowWidthKey, c.width);
    store_->SetInt(kWindowHeightKey, c.height);
    store_->SetInt(kWindowFullscreenKey, c.fullscreen);
    WindowPlacementKeeper keeper(*window_, *store_);
    const platform::WindowPlacement placed = window_->Placement();
    EXPECT_FALSE(placed.fullscreen) << "only 1 means fullscreen";
    EXPECT_GE(placed.size.x, 64);
    EXPECT_GE(placed.size.y, 64);
    if (c.centred) {
      EXPECT_EQ(placed.position, Screen().position + (Screen().size - placed.size) / 2);
    }
    EXPECT_EQ(StoredWindowPlacement(*store_), placed) << "the place it has now is what the profile keeps";
  }
}

}  // namespace
}  // namespace emberfrost::app
