#pragma once
// The run's one seeded random source. Same seed, same draws, on every machine (the mapping from
// raw bits to ranges is our own, not the standard library's implementation-defined distributions).
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace platform {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed) {
    seed_ = seed;
    engine_.seed(seed);
  }
  uint64_t GetSeed() const { return seed_; }

  // Uniform integer in [minInclusive, maxExclusive). Returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [min, max], both bounds included.
  float Range(float min, float max);
  // Uniform float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }
  uint64_t NextBits() { return engine_(); }
  // A random 128-bit identifier as 32 lowercase hex digits (session ids, device ids).
  std::string HexId();

  // Orders the list by a fresh random key per entry (stable for equal keys).
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    std::vector<std::pair<uint64_t, size_t>> keys(items.size());
    for (size_t i = 0; i < items.size(); ++i) keys[i] = {NextBits(), i};
    // By key, equal keys in list order: the pairs' own order (key, then place) says the same, and a
    // plain sort of it is cheaper than a stable sort by key alone.
    std::sort(keys.begin(), keys.end());
    std::vector<T> shuffled;
    shuffled.reserve(items.size());
    for (const auto& k : keys) shuffled.push_back(std::move(items[k.second]));
    items = std::move(shuffled);
  }

 private:
  std::mt19937_64 engine_;
  uint64_t seed_ = 1;
};

}  // namespace platform
