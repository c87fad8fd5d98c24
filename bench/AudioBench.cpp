// Start-up cost of the sound bank: parsing and synthesising every recipe in content/sounds.json
// (target: the whole set under 50 ms), and the per-frame cost of the audio manager.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/audio/AudioManager.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/audio/SoundBank.h"
#include "platform/content/Content.h"

namespace {

const std::string kContent = std::string(EMBERFROST_SOURCE_DIR) + "/content";

void BM_SoundBankLoad(benchmark::State& state) {
  std::size_t samples = 0;
  for (auto _ : state) {
    platform::Content content(kContent);  // fresh, so that reading and parsing the file is measured too
    const platform::SoundBank bank = platform::SoundBank::Load(content);
    samples = 0;
    for (const platform::SoundGroup& group : bank.Groups()) {
      for (const platform::SoundBuffer& buffer : group.variants) samples += buffer.samples.size();
    }
    benchmark::DoNotOptimize(samples);
  }
  state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_SoundBankLoad)->Unit(benchmark::kMillisecond);

// One frame with 32 following sounds playing.
void BM_AudioManagerUpdate(benchmark::State& state) {
  platform::Content content(kContent);
  platform::AudioManager manager(platform::SoundBank::Load(content), std::make_unique<platform::RecordingBackend>(),
                                 [](int lower, int) { return lower; });
  glm::vec3 position(0.0f);
  for (std::uint64_t owner = 1; owner <= 32; ++owner) {
    manager.PlayFollowing("candlecrackle", owner, [&position] { return position; });
  }
  for (auto _ : state) {
    position.x += 0.01f;
    manager.Update();
  }
}
BENCHMARK(BM_AudioManagerUpdate);

}  // namespace
