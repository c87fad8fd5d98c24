// Renders sound recipes into PCM samples (see SoundRecipe.h).

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/audio/SoundRecipe.h"

namespace platform {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Level of the envelope at time t [s] of a layer lasting `length` seconds.
float EnvelopeLevel(const Envelope& envelope, double t, double length) {
  // The shape without its release. For times from 0 on, a zero attack or decay makes its own test
  // false, so neither division has a zero divisor. With attack 0.1, decay 0.2 and sustain 0.5,
  // time 0.2 gives 1 - 0.5 * 0.1 / 0.2 = 0.75.
  const auto attackDecaySustain = [&](double at) {
    if (at < envelope.attack) return at / envelope.attack;
    if (at < envelope.attack + envelope.decay) {
      return 1.0 - (1.0 - envelope.sustain) * (at - envelope.attack) / envelope.decay;
    }
    return static_cast<double>(envelope.sustain);
  };
  const double releaseStart = length - envelope.release;
  if (t >= releaseStart && envelope.release > 0.0f) {
    // Fades from the level reached at releaseStart, so there is no jump. With length 1, release
    // 0.2 and sustain 0.5, time 0.9 gives 0.5 * 0.1 / 0.2 = 0.25.
    return static_cast<float>(attackDecaySustain(releaseStart) * std::max(0.0, length - t) / envelope.release);
  }
  return static_cast<float>(attackDecaySustain(t));
}

// Softens a waveform's jump at phase 0 over one sample on either side (polynomial band-limited step),
// so that square and saw waves do not fold their upper harmonics back into audible noise.
double PolyBlep(double phase, double step) {
  // The correction runs from -1 at phase 0 to 0 one step later, and below from 0 up to nearly +1
  // just before the wrap. Added to a jump from -1 to 1, it makes both sides meet at 0.
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - step) {
    const double t = (phase - 1.0) / step;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// `step` is the phase advance per sample (frequency / sample rate).
float WaveSample(Waveform wave, double phase, float duty, double step) {
  switch (wave) {
    case Waveform::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
    case Waveform::Square: {
      double value = phase < duty ? 1.0 : -1.0;
      value += PolyBlep(phase, step);
      // Shifts the phase so that the falling edge at `duty` lies at 0, where PolyBlep expects a
      // jump. It is subtracted because this edge goes down.
      double fall = phase + 1.0 - duty;
      fall -= std::floor(fall);
      value -= PolyBlep(fall, step);
      return static_cast<float>(value);
    }
    // A triangle has corners but no jumps, so it needs no correction.
    case Waveform::Triangle: return static_cast<float>(4.0 * std::abs(phase - 0.5) - 1.0);
    case Waveform::Saw: return static_cast<float>(2.0 * phase - 1.0 - PolyBlep(phase, step));
  }
  return 0.0f;
}

// Adds the layer to `out`, which covers just this layer, so time 0 is the layer's own start. `out`
// must not be empty, as the sweep divides by its size.
void RenderTone(const SoundLayer& layer, int sampleRate, std::span<float> out) {
  const double n = static_cast<double>(out.size());
  const double endFrequency = layer.frequencyEnd.value_or(layer.frequency);
  // The sweep is exponential, so that it moves by equal musical steps in equal times.
  const double sweepPerSample = std::pow(endFrequency / layer.frequency, 1.0 / n);
  double frequency = layer.frequency;
  double phase = 0.0;
  const double length = n / sampleRate;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    double current = frequency;
    if (layer.vibratoRate > 0.0f && layer.vibratoDepth > 0.0f) {
      // Twelve semitones are an octave: a depth of 12 swings between half and double the
      // frequency.
      current *= std::exp2(layer.vibratoDepth / 12.0 * std::sin(kTwoPi * layer.vibratoRate * t));
    }
    // Capped at half a cycle so that PolyBlep's two zones cannot overlap; the phase itself
    // advances by the uncapped amount.
    const double step = std::min(0.5, current / sampleRate);
    out[i] += layer.gain * EnvelopeLevel(layer.envelope, t, length) * WaveSample(layer.wave, phase, layer.duty, step);
    phase += current / sampleRate;
    // Floor removes several whole cycles at once, needed when the frequency exceeds the sample
    // rate.
    phase -= std::floor(phase);
    frequency *= sweepPerSample;
  }
}

// xorshift32: small, fast and the same on every platform, so a recipe always renders the same samples.
class NoiseSource {
 public:
  explicit NoiseSource(std::uint32_t seed) : state_(seed * 2654435761u + 0x9e3779b9u) {
    // Zero would be a dead end: xorshift maps it to itself, and the noise would be constant.
    if (state_ == 0) state_ = 0x6d2b79f5u;
  }
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // The top 24 bits fit a float exactly, so the result is in [0, 1) and never rounds up to 1.
  float Uniform01() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
  float Bipolar() { return 2.0f * Uniform01() - 1.0f; }

 private:
  std::uint32_t state_;
};

// Share of the distance to the input that the filter covers per sample, between 0 and 1. A cut-off
// of 1000 Hz at 44100 Hz gives about 0.133.
float OnePoleCoefficient(double cutoff, int sampleRate) {
  return static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / sampleRate));
}

// The generator starts afresh from the seed for each layer. The number and order of draws per
// sample are part of the sound: one more draw changes everything after it.
void RenderNoise(const SoundLayer& layer, int sampleRate, std::span<float> out) {
  NoiseSource random(layer.seed);
  const double n = static_cast<double>(out.size());
  const double length = n / sampleRate;
  // The default 60 clicks per second at 44100 Hz give a chance of about 0.00136 per sample.
  const double clickChance = layer.density / sampleRate;
  // A click rings for a few milliseconds of noise, which is what makes it sound like a crackle.
  const float clickDecay = static_cast<float>(std::exp(-1.0 / (0.003 * sampleRate)));
  float click = 0.0f;

  const bool lowpassSweeps = layer.lowpass && layer.lowpassEnd;
  const double lowpassSweepPerSample =
      lowpassSweeps ? std::pow(static_cast<double>(*layer.lowpassEnd) / *layer.lowpass, 1.0 / n) : 1.0;
  double lowpassCutoff = layer.lowpass.value_or(0.0f);
  float lowpassCoefficient = layer.lowpass ? OnePoleCoefficient(lowpassCutoff, sampleRate) : 1.0f;
  const float highpassCoefficient = layer.highpass ? OnePoleCoefficient(*layer.highpass, sampleRate) : 0.0f;
  float lowpassState = 0.0f;
  float highpassState = 0.0f;

  for (std::size_t i = 0; i < out.size(); ++i) {
    float x = random.Bipolar();
    if (layer.noise == NoiseKind::Crackle) {
      // A new click replaces the level of one still ringing, so overlapping clicks do not add up.
      if (random.Uniform01() < clickChance) click = 0.3f + 0.7f * random.Uniform01();
      x *= click;
      click *= clickDecay;
    }
    if (layer.lowpass) {
      if (lowpassSweeps) {
        // Moves before filtering, so the last sample uses `lowpassEnd` itself, apart from
        // rounding.
        lowpassCutoff *= lowpassSweepPerSample;
        lowpassCoefficient = OnePoleCoefficient(lowpassCutoff, sampleRate);
      }
      lowpassState += lowpassCoefficient * (x - lowpassState);
      x = lowpassState;
    }
    if (layer.highpass) {
      // The high-pass is the input minus its own low-passed copy. It runs after the low-pass, so
      // both together keep a band.
      highpassState += highpassCoefficient * (x - highpassState);
      x -= highpassState;
    }
    const double t = static_cast<double>(i) / sampleRate;
    out[i] += layer.gain * EnvelopeLevel(layer.envelope, t, length) * x;
  }
}

}  // namespace

// Shared by Synthesise and the bank's LengthsOnly mode, so measured and rendered lengths agree.
std::size_t SynthesisedLength(const SoundVariant& variant, int sampleRate) {
  return static_cast<std::size_t>(std::lround(variant.duration * sampleRate));
}

std::vector<std::int16_t> Synthesise(const SoundVariant& variant, int sampleRate) {
  const std::size_t total = SynthesisedLength(variant, sampleRate);
  std::vector<float> mix(total, 0.0f);
  for (const SoundLayer& layer : variant.layers) {
    // Start and end are cut to the mix, because rounding and the reader's time tolerance can push
    // a layer slightly past it. At 44100 Hz, start 0.5 and duration 0.25 cover samples 22050 up to
    // 33075.
    const auto begin = std::min(total, static_cast<std::size_t>(std::lround(layer.start * sampleRate)));
    const std::size_t length =
        layer.duration ? static_cast<std::size_t>(std::lround(*layer.duration * sampleRate)) : total - begin;
    const std::size_t end = std::min(total, begin + length);
    if (end <= begin) continue;
    const std::span<float> target(mix.data() + begin, end - begin);
    if (layer.kind == LayerKind::Tone) {
      RenderTone(layer, sampleRate, target);
    } else {
      RenderNoise(layer, sampleRate, target);
    }
  }
  std::vector<std::int16_t> samples(total);
  for (std::size_t i = 0; i < total; ++i) {
    // Layers add up and may exceed full level, so the sum is clamped after the gain; otherwise the
    // 16-bit cast could wrap. Scaling by 32767 keeps both signs symmetric.
    const float value = std::clamp(mix[i] * variant.gain, -1.0f, 1.0f);
    samples[i] = static_cast<std::int16_t>(std::lround(value * 32767.0f));
  }
  return samples;
}

}  // namespace platform
