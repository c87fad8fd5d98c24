#pragma once
// The game's sound groups, synthesised once at start-up from their recipes (or, for an output that plays
// nothing, only measured: every buffer's length without its samples).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/SoundRecipe.h"

namespace platform {

// Mono 16-bit PCM.
struct SoundBuffer {
  std::vector<std::int16_t> samples;
  int sampleRate = 44100;  // [Hz]
  // [samples] the length of a buffer kept without its samples (empty `samples`); unused otherwise.
  std::size_t unrenderedLength = 0;

  std::size_t Length() const { return samples.empty() ? unrenderedLength : samples.size(); }
  double Duration() const { return sampleRate > 0 ? static_cast<double>(Length()) / sampleRate : 0.0; }
};

struct SoundGroup {
  std::string name;
  float volume = 1.0f;                // [0..1]
  std::vector<SoundBuffer> variants;  // at least one
};

class SoundBank {
 public:
  SoundBank() = default;
  // Render: every variant of every group is rendered. LengthsOnly: for an output that never plays a
  // sample (the silent recorder), each buffer only gets its length; names, volumes and durations are
  // those of the rendered bank.
  enum class Samples { Render, LengthsOnly };
  static SoundBank Synthesise(const SoundRecipeSet& recipes, Samples samples = Samples::Render);
  // Reads and renders a recipe file of the content; bad content throws a ContentError.
  static SoundBank Load(Content& content, std::string_view name = "sounds.json", Samples samples = Samples::Render);

  const SoundGroup* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  const std::vector<SoundGroup>& Groups() const { return groups_; }
  const SpatialSettings& Spatial() const { return spatial_; }
  int SampleRate() const { return sampleRate_; }

  // For hand-made banks (tests, tools).
  void Add(SoundGroup group);
  void SetSpatial(const SpatialSettings& spatial) { spatial_ = spatial; }

 private:
  std::vector<SoundGroup> groups_;
  std::unordered_map<std::string, std::size_t> index_;
  SpatialSettings spatial_;
  int sampleRate_ = 44100;
};

}  // namespace platform
