#pragma once
// AiDraws: where the computer characters take their random draws from. In the game it is the engine's
// seeded Random (RandomDraws); a test hands an AI its own source to force particular draws.
//
//   Range(int a, int b)     uniform integer, a inclusive to b exclusive (0..100 has 100 outcomes)
//   Range(float a, float b) uniform float between both bounds
//   ShuffleKey()            a fresh random key; a shuffle orders a list by one key per entry
#include "platform/runtime/Random.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace emberfrost {

class AiDraws {
 public:
  virtual ~AiDraws() = default;
  virtual int Range(int minInclusive, int maxExclusive) = 0;
  virtual float Range(float min, float max) = 0;
  virtual uint64_t ShuffleKey() = 0;

  // Orders `items` by a fresh key per entry (entries with equal keys keep their order).
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    std::vector<std::pair<uint64_t, size_t>> keys(items.size());
    for (size_t i = 0; i < items.size(); ++i) keys[i] = {ShuffleKey(), i};
    // By key, equal keys in list order: the pairs' own order (key, then place) says the same, and a
    // plain sort of it is cheaper than a stable sort by key alone.
    std::sort(keys.begin(), keys.end());
    std::vector<T> shuffled;
    shuffled.reserve(items.size());
    for (const auto& k : keys) shuffled.push_back(std::move(items[k.second]));
    items = std::move(shuffled);
  }
};

// The engine's seeded Random.
class RandomDraws final : public AiDraws {
 public:
  explicit RandomDraws(platform::Random& random) : random_(random) {}
  int Range(int minInclusive, int maxExclusive) override { return random_.Range(minInclusive, maxExclusive); }
  float Range(float min, float max) override { return random_.Range(min, max); }
  uint64_t ShuffleKey() override { return random_.NextBits(); }

 private:
  platform::Random& random_;
};

}  // namespace emberfrost
