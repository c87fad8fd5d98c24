#pragma once
// Sound recipes: the game's sounds are synthesised at start-up from short descriptions in content
// (content/sounds.json): layers of tones and noise shaped by envelopes. No sound files are loaded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Content;
class JsonCursor;

enum class Waveform { Sine, Square, Triangle, Saw };
enum class NoiseKind {
  White,    // every sample random
  Crackle,  // sparse random clicks (fire crackle, ice cracks); see `density`
};
enum class LayerKind { Tone, Noise };

// Attack-decay-sustain-release shape of one layer. The layer is held at `sustain` until `release`
// seconds before its end, then fades to silence; attack + decay + release must fit in the layer.
struct Envelope {
  float attack = 0.005f;  // [s] >= 0, rise from silence to full level
  float decay = 0.0f;     // [s] >= 0, fall from full level to `sustain`
  float sustain = 1.0f;   // [0..1] level held after the decay
  float release = 0.02f;  // [s] >= 0, fade to silence at the layer's end
};

struct SoundLayer {
  LayerKind kind = LayerKind::Tone;
  // Tone
  Waveform wave = Waveform::Sine;
  float frequency = 440.0f;           // [Hz] > 0, at the layer's start
  std::optional<float> frequencyEnd;  // [Hz] > 0, reached at the layer's end (exponential sweep)
  float duty = 0.5f;                  // (0..1) high fraction of a square wave's period
  float vibratoRate = 0.0f;           // [Hz] >= 0, 0 = no vibrato
  float vibratoDepth = 0.0f;          // [semitones] >= 0
  // Noise
  NoiseKind noise = NoiseKind::White;
  float density = 60.0f;            // [clicks/s] > 0, crackle only
  std::optional<float> lowpass;     // [Hz] > 0, one-pole low-pass cut-off at the layer's start
  std::optional<float> lowpassEnd;  // [Hz] > 0, cut-off at the layer's end (needs lowpass)
  std::optional<float> highpass;    // [Hz] > 0, one-pole high-pass cut-off
  std::uint32_t seed = 1;           // noise generator seed: the same recipe gives the same samples
  // Placement and level
  float start = 0.0f;             // [s] >= 0, offset into the sound
  std::optional<float> duration;  // [s] > 0; absent = until the sound ends
  float gain = 1.0f;              // [0..1]
  Envelope envelope;
};

// One way a group can sound; a group picks one of its variants at random each time it plays.
struct SoundVariant {
  float duration = 0.0f;           // [s] > 0
  float gain = 1.0f;               // [0..1], applied to the mixed layers
  std::vector<SoundLayer> layers;  // at least one
};

struct SoundGroupRecipe {
  std::string name;
  float volume = 1.0f;                 // [0..1] playback volume of the group
  std::vector<SoundVariant> variants;  // at least one
};

// How positioned sounds fade with distance from the listener.
struct SpatialSettings {
  float minDistance = 3.0f;   // [m] >= 0, full volume up to here
  float maxDistance = 40.0f;  // [m] > minDistance, silent from here on
};

struct SoundRecipeSet {
  int sampleRate = 44100;  // [Hz] 8000..96000
  SpatialSettings spatial;
  std::vector<SoundGroupRecipe> groups;  // sorted by name
};

// Reads recipes. Bad content throws a ContentError naming the file, the JSON path (e.g.
// "/groups/coin/variants/0/layers/1/frequency") and what was expected.
SoundRecipeSet ReadSoundRecipes(const JsonCursor& root);
SoundRecipeSet LoadSoundRecipes(Content& content, std::string_view name = "sounds.json");
// From JSON text; `fileName` is what errors name.
SoundRecipeSet ParseSoundRecipes(std::string_view jsonText, const std::string& fileName);

// Renders one variant to mono 16-bit PCM: round(duration * sampleRate) samples.
std::vector<std::int16_t> Synthesise(const SoundVariant& variant, int sampleRate);
// The number of samples Synthesise renders, without rendering them.
std::size_t SynthesisedLength(const SoundVariant& variant, int sampleRate);

}  // namespace platform
