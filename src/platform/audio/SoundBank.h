#pragma once
// The game's sound groups, synthesised once at start-up from their recipes.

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

  double Duration() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

struct SoundGroup {
  std::string name;
  float volume = 1.0f;                // [0..1]
  std::vector<SoundBuffer> variants;  // at least one
};

class SoundBank {
public:
  SoundBank() = default;
  // Renders every variant of every group.
  static SoundBank Synthesise(const SoundRecipeSet& recipes);
  // Reads and renders a recipe file of the content; bad content throws a ContentError.
  static SoundBank Load(Content& content, std::string_view name = "sounds.json");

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
