#pragma once
#include "app/App.h"

#include <cstdint>

namespace emberfrost::app {

inline constexpr double kFrameSeconds = 1.0 / 60.0;  // the headless host's fixed frame
// An autoplay run ends when its levels are played; a level (with its menu and post-match chain) that
// takes longer than this much game time stops the run as failed.
inline constexpr double kAutoplaySecondsPerLevel = 600.0;

struct FrameBudget {
  int64_t frames = 0;  // 0: no limit
};

// --frames wins over --seconds; without either, defaultSeconds (0: no limit).
inline FrameBudget FrameBudgetFor(const Options& options, double defaultSeconds) {
  if (options.frames) return {*options.frames};
  const double seconds = options.seconds ? *options.seconds : defaultSeconds;
  return {static_cast<int64_t>(seconds / kFrameSeconds + 0.5)};
}

}  // namespace emberfrost::app
