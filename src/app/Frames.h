#pragma once
#include "app/App.h"

#include <cstdint>

namespace emberfrost::app {

inline constexpr double kFrameSeconds = 1.0 / 60.0;  // the headless host's fixed frame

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
