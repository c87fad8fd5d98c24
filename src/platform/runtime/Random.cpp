/*
 * Maps raw 64-bit draws of the seeded engine to integers, floats and hex ids; every draw advances
 * the same engine, so adding or reordering draws changes the results that follow.
 */
#include "platform/runtime/Random.h"

#include <cstdio>
#include <string>

namespace platform {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first because the difference can exceed int: INT_MIN to INT_MAX gives 4294967295.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection sampling keeps every outcome equally likely.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
  uint64_t bits;
  // The limit is a multiple of span; for span 6 the top 4 values are redrawn.
  do {
    bits = engine_();
  } while (bits >= limit);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(bits % span));
}

float Random::Range(float min, float max) {
  // 24 random bits divided by 2^24 - 1 reach both ends exactly.
  const uint64_t bits = engine_() >> 40;
  const double unit = static_cast<double>(bits) / static_cast<double>((1u << 24) - 1u);
  return static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * unit);
}

std::string Random::HexId() {
  char buffer[33];
  std::snprintf(buffer, sizeof buffer, "%016llx%016llx", static_cast<unsigned long long>(engine_()),
                static_cast<unsigned long long>(engine_()));
  return buffer;
}

}  // namespace platform
