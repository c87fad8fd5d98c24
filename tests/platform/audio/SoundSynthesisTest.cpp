#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "platform/audio/SoundRecipe.h"

namespace platform {
namespace {

// Divides evenly by 10 and 20, so the windows below begin on whole samples: 0.1 s is sample 4410
// and 0.05 s is 2205 samples.
constexpr int kRate = 44100;

SoundLayer Tone(Waveform wave, float frequency) {
  SoundLayer layer;
  layer.kind = LayerKind::Tone;
  layer.wave = wave;
  layer.frequency = frequency;
  // No attack, decay or release and a sustain of 1 keep the tone at full level throughout. The
  // peaks measured below count on that.
  layer.envelope = Envelope{0.0f, 0.0f, 1.0f, 0.0f};
  return layer;
}

SoundLayer Noise(std::uint32_t seed) {
  SoundLayer layer;
  layer.kind = LayerKind::Noise;
  layer.seed = seed;
  layer.envelope = Envelope{0.0f, 0.0f, 1.0f, 0.0f};
  return layer;
}

SoundVariant Variant(float duration, std::vector<SoundLayer> layers) {
  SoundVariant variant;
  variant.duration = duration;
  variant.layers = std::move(layers);
  return variant;
}

int ZeroCrossings(std::span<const std::int16_t> samples) {
  int crossings = 0;
  // Compares neighbours, so an empty or one-sample span gives 0. Zero counts as positive, which
  // makes -1, 0, 1 one crossing and not two.
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  }
  return crossings;
}

int Peak(std::span<const std::int16_t> samples) {
  int peak = 0;
  // Widened to int before abs, so that -32768 has a positive counterpart.
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// Mean step between neighbouring samples relative to the mean level: high for bright sounds, low for dull ones.
double Brightness(std::span<const std::int16_t> samples) {
  // Dividing by the level cancels loudness, so filtered noise can be compared with louder
  // unfiltered noise. The samples must not all be zero, because the level is the divisor.
  double steps = 0.0;
  double level = 0.0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    steps += std::abs(samples[i] - samples[i - 1]);
    level += std::abs(samples[i]);
  }
  return steps / level;
}

TEST(SoundSynthesis, LengthIsDurationTimesRate) {
  EXPECT_EQ(Synthesise(Variant(0.25f, {Tone(Waveform::Sine, 440)}), kRate).size(), 11025u);
  EXPECT_EQ(Synthesise(Variant(0.1f, {Tone(Waveform::Sine, 440)}), 22050).size(), 2205u);
}

TEST(SoundSynthesis, EveryWaveAndNoiseIsAudible) {
  for (const SoundLayer& layer : {Tone(Waveform::Sine, 440), Tone(Waveform::Square, 440), Tone(Waveform::Triangle, 440),
                                  Tone(Waveform::Saw, 440), Noise(3)}) {
    const auto samples = Synthesise(Variant(0.2f, {layer}), kRate);
    EXPECT_GT(Peak(samples), 20000) << static_cast<int>(layer.kind) << " " << static_cast<int>(layer.wave);
  }
}

TEST(SoundSynthesis, ToneHasItsFrequency) {
  const auto samples = Synthesise(Variant(1.0f, {Tone(Waveform::Sine, 440)}), kRate);
  // A sine crosses zero twice per cycle, so 440 cycles give 880. The tolerance covers the two
  // ends.
  EXPECT_NEAR(ZeroCrossings(samples), 880, 3);
}

TEST(SoundSynthesis, SweepRisesFromStartToEndFrequency) {
  SoundLayer layer = Tone(Waveform::Sine, 200);
  layer.frequencyEnd = 1600.0f;
  const auto samples = Synthesise(Variant(1.0f, {layer}), kRate);
  const std::span<const std::int16_t> all(samples);
  // Over the first and last tenth the frequency is near 200 and 1600 Hz (exponential sweep).
  const int first = ZeroCrossings(all.first(kRate / 10));
  const int last = ZeroCrossings(all.last(kRate / 10));
  // The frequency grows eightfold in 1 s, so by about 1.23 in a tenth: 200 to 246 Hz at first and
  // 1300 to 1600 Hz at last. The averages lie near 220 and 1450 Hz.
  EXPECT_NEAR(first, 2 * 0.1 * 220, 10);
  EXPECT_NEAR(last, 2 * 0.1 * 1450, 30);
}

TEST(SoundSynthesis, EnvelopeFadesInAndOut) {
  SoundLayer layer = Tone(Waveform::Square, 300);
  layer.envelope = Envelope{0.05f, 0.05f, 0.5f, 0.1f};
  const auto samples = Synthesise(Variant(0.5f, {layer}), kRate);
  const std::span<const std::int16_t> all(samples);
  EXPECT_LT(std::abs(samples.front()), 100);
  EXPECT_LT(Peak(all.last(20)), 400);                                     // nearly silent at the end
  EXPECT_NEAR(Peak(all.subspan(kRate * 5 / 100 - 50, 100)), 32767, 200);  // full at attack's end
  EXPECT_NEAR(Peak(all.subspan(kRate * 2 / 10, 2000)), 16384, 200);       // held at the sustain level
}

TEST(SoundSynthesis, LayerStartsAtItsOffset) {
  SoundLayer layer = Tone(Waveform::Square, 500);
  layer.start = 0.1f;
  layer.duration = 0.05f;
  const auto samples = Synthesise(Variant(0.3f, {layer}), kRate);
  const std::span<const std::int16_t> all(samples);
  EXPECT_EQ(Peak(all.first(kRate / 10)), 0);
  EXPECT_GT(Peak(all.subspan(kRate / 10, kRate / 20)), 30000);
  // The layer covers samples 4410 to 6615. Starting at 6616 leaves one sample for rounding.
  EXPECT_EQ(Peak(all.subspan(kRate * 15 / 100 + 1)), 0);
}

TEST(SoundSynthesis, LoudLayersAreClippedNotWrapped) {
  SoundLayer a = Tone(Waveform::Square, 100);
  SoundLayer b = Tone(Waveform::Square, 100);
  const auto samples = Synthesise(Variant(0.05f, {a, b}), kRate);
  EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 32767);
  // The two layers sum to twice full scale. Plain 16-bit wrapping would turn 65534 into -2, while
  // clipping holds both signs at the same magnitude.
  EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), -32767);
}

TEST(SoundSynthesis, VariantGainScalesTheMix) {
  SoundVariant variant = Variant(0.05f, {Tone(Waveform::Square, 100)});
  variant.gain = 0.25f;
  // A quarter of 32767 is 8191.75, and the tolerance allows for rounding.
  EXPECT_NEAR(Peak(Synthesise(variant, kRate)), 8192, 2);
}

TEST(SoundSynthesis, NoiseIsRepeatableBySeed) {
  const auto a = Synthesise(Variant(0.1f, {Noise(5)}), kRate);
  const auto b = Synthesise(Variant(0.1f, {Noise(5)}), kRate);
  const auto c = Synthesise(Variant(0.1f, {Noise(6)}), kRate);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(SoundSynthesis, LowpassDullsNoiseAndHighpassBrightensIt) {
  // The three sounds share one seed, so the filter is the sole difference between them.
  SoundLayer dull = Noise(9);
  dull.lowpass = 500.0f;
  SoundLayer bright = Noise(9);
  bright.highpass = 5000.0f;
  const double white = Brightness(Synthesise(Variant(0.2f, {Noise(9)}), kRate));
  EXPECT_LT(Brightness(Synthesise(Variant(0.2f, {dull}), kRate)), white * 0.5);
  EXPECT_GT(Brightness(Synthesise(Variant(0.2f, {bright}), kRate)), white * 1.1);
}

TEST(SoundSynthesis, CrackleIsMostlyQuietWithClicks) {
  SoundLayer crackle = Noise(4);
  crackle.noise = NoiseKind::Crackle;
  crackle.density = 20.0f;
  const auto samples = Synthesise(Variant(1.0f, {crackle}), kRate);
  const auto quiet = std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return std::abs(s) < 300; });
  // Of 44100 samples, more than 26460 must be below 300, about 1% of full scale.
  EXPECT_GT(quiet, static_cast<long>(samples.size() * 6 / 10));
  EXPECT_GT(Peak(samples), 5000);
}

}  // namespace
}  // namespace platform
