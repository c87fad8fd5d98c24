#pragma once
#include "app/App.h"

#include <cstdint>

namespace emberfrost::app {

inline constexpr double kFrameSeconds = 1.0 / 60.0;  // the headless host's fixed frame
// The longest run --seconds and --frames accept (about eleven and a half days of game time).
inline constexpr double kMaxRunSeconds = 1'000'000.0;
inline constexpr int64_t kMaxRunFrames = 60'000'000;
// An autoplay run ends when its levels are played; a level (with its menu and post-match chain) that
// takes longer than this much game time stops the run as failed.
inline constexpr double kAutoplaySecondsPerLevel = 600.0;

struct FrameBudget {
  int64_t frames = 0;  // 0: no limit
};

// --frames or --seconds (never both: the command line refuses the pair); without either, defaultSeconds
// (0: no limit). Seconds are within [one frame, kMaxRunSeconds], so the frame count always fits.
inline FrameBudget FrameBudgetFor(const Options& options, double defaultSeconds) {
  if (options.frames) return {*options.frames};
  const double seconds = options.seconds ? *options.seconds : defaultSeconds;
  const double frames = seconds / kFrameSeconds + 0.5;
  if (!(frames >= 0.0)) return {0};
  if (frames >= static_cast<double>(kMaxRunFrames)) return {kMaxRunFrames};
  return {static_cast<int64_t>(frames)};
}

}  // namespace emberfrost::app
