// The window's limiter follows the frame rate the game asks the engine for.
#include "app/WindowFrame.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using WindowFrameRate = WindowFixture;

TEST_F(WindowFrameRate, TheLimiterPacesAtTheEnginesTargetAndKeepsItsOwnWhileNoneIsAsked) {
  Engine engine;
  engine.SetTargetFrameRate(-1);
  // Read before the first follow, so the check below can show that -1 leaves the window's rate
  // untouched.
  const int own = window_->TargetFrameRate();
  emberfrost::app::FollowTargetFrameRate(engine, *window_);
  EXPECT_EQ(window_->TargetFrameRate(), own);
  for (int fps : {30, 60, 144}) {
    engine.SetTargetFrameRate(fps);
    emberfrost::app::FollowTargetFrameRate(engine, *window_);
    EXPECT_EQ(window_->TargetFrameRate(), fps);
  }
  // Going back to -1 does not bring `own` back: the limiter has no new target to follow, so it
  // stays at the 144 set by the loop's last pass.
  engine.SetTargetFrameRate(-1);
  emberfrost::app::FollowTargetFrameRate(engine, *window_);
  EXPECT_EQ(window_->TargetFrameRate(), 144) << "the last rate asked for stays";
}

}  // namespace
}  // namespace platform
