#include "platform/audio/SoundRecipe.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/Content.h"
#include "platform/content/ContentReadCache.h"

namespace platform {
namespace {

// At the highest sample rate, 96000 Hz, this limits one rendered variant to 960000 samples.
constexpr double kMaxSeconds = 10.0;
constexpr double kMaxFrequency = 20000.0;
// Allowance for decimal seconds in content (0.1 + 0.2 > 0.3 in floating point).
constexpr float kTimeTolerance = 1e-4f;

// A number in (low, high]: for durations and frequencies, where 0 makes no sense.
class AboveUpTo {
 public:
  constexpr AboveUpTo(double low, double high) : low_(low), high_(high) {}
  // Returns nothing when the number passes and the error text when it does not. With (0, 10], 0
  // fails and 10 passes; NaN fails the comparisons and is rejected as well.
  std::optional<std::string> operator()(float value) const {
    if (value > low_ && value <= high_) return std::nullopt;
    return "expected a value in (" + content_detail::Describe(low_) + ", " + content_detail::Describe(high_) +
           "], found " + content_detail::Describe(value);
  }

 private:
  double low_;
  double high_;
};

// An absent member stays empty instead of getting a default, because the renderer treats it as a
// case of its own: no sweep, no filter, or a layer that runs to the sound's end.
template <typename Check>
std::optional<float> OptionalNumber(const JsonCursor& object, std::string_view key, const Check& check) {
  const std::optional<JsonCursor> member = object.Find(key);
  if (!member) return std::nullopt;
  return member->As<float>(check);
}

// The index of the member's text in `names`, or `fallback` when the member is absent.
std::size_t Choice(const JsonCursor& object, std::string_view key, std::initializer_list<std::string_view> names,
                   std::size_t fallback) {
  const std::optional<JsonCursor> member = object.Find(key);
  if (!member) return fallback;
  // OneOf limits the text to `names`, so the loop below stops at a match. Callers cast the index
  // to an enum, so their lists must keep the enum's order: "triangle" gives 2, which is
  // Waveform::Triangle.
  const std::string text = member->As<std::string>(OneOf(names));
  std::size_t index = 0;
  for (std::string_view name : names) {
    if (name == text) break;
    ++index;
  }
  return index;
}

// Checks the values one by one; whether the times fit together depends on the layer's length,
// which only ReadLayer knows.
Envelope ReadEnvelope(const JsonCursor& node) {
  node.ExpectOnly({"attack", "decay", "sustain", "release"});
  Envelope envelope;
  envelope.attack = node.GetOr("attack", envelope.attack, InRange(0.0, kMaxSeconds));
  envelope.decay = node.GetOr("decay", envelope.decay, InRange(0.0, kMaxSeconds));
  envelope.sustain = node.GetOr("sustain", envelope.sustain, InRange(0.0, 1.0));
  envelope.release = node.GetOr("release", envelope.release, InRange(0.0, kMaxSeconds));
  return envelope;
}

SoundLayer ReadLayer(const JsonCursor& node, float soundDuration) {
  // Accepts the fields of both kinds, since the kind is not known yet; rejectFields narrows this
  // down below.
  node.ExpectOnly({"type", "wave", "frequency", "frequencyEnd", "duty", "vibratoRate", "vibratoDepth", "noise",
                   "density", "lowpass", "lowpassEnd", "highpass", "seed", "start", "duration", "gain", "envelope"});
  SoundLayer layer;
  // Choice would take a missing type for "tone", so the member is first read here without a
  // fallback.
  node["type"].As<std::string>(OneOf{"tone", "noise"});
  layer.kind = static_cast<LayerKind>(Choice(node, "type", {"tone", "noise"}, 0));

  // Fields of the other kind of layer are mistakes worth reporting, not silently ignored.
  const auto rejectFields = [&](std::initializer_list<std::string_view> fields, std::string_view kind) {
    // Presence alone is the error, even if the value equals the default.
    for (std::string_view field : fields) {
      if (const std::optional<JsonCursor> member = node.Find(field)) {
        member->Fail("not used by a " + std::string(kind) + " layer");
      }
    }
  };
  if (layer.kind == LayerKind::Tone) {
    rejectFields({"noise", "density", "lowpass", "lowpassEnd", "highpass", "seed"}, "tone");
    layer.wave = static_cast<Waveform>(Choice(node, "wave", {"sine", "square", "triangle", "saw"}, 0));
    layer.frequency = node.Get<float>("frequency", AboveUpTo(0.0, kMaxFrequency));
    layer.frequencyEnd = OptionalNumber(node, "frequencyEnd", AboveUpTo(0.0, kMaxFrequency));
    layer.duty = node.GetOr("duty", layer.duty, InRange(0.01, 0.99));
    layer.vibratoRate = node.GetOr("vibratoRate", layer.vibratoRate, InRange(0.0, 100.0));
    layer.vibratoDepth = node.GetOr("vibratoDepth", layer.vibratoDepth, InRange(0.0, 12.0));
  } else {
    rejectFields({"wave", "frequency", "frequencyEnd", "duty", "vibratoRate", "vibratoDepth"}, "noise");
    layer.noise = static_cast<NoiseKind>(Choice(node, "noise", {"white", "crackle"}, 0));
    layer.density = node.GetOr("density", layer.density, AboveUpTo(0.0, 20000.0));
    layer.lowpass = OptionalNumber(node, "lowpass", AboveUpTo(0.0, kMaxFrequency));
    layer.lowpassEnd = OptionalNumber(node, "lowpassEnd", AboveUpTo(0.0, kMaxFrequency));
    // RenderNoise sweeps from `lowpass` to `lowpassEnd`, so an end without a start would have no
    // effect.
    if (layer.lowpassEnd && !layer.lowpass) node["lowpassEnd"].Fail("needs \"lowpass\" as well");
    layer.highpass = OptionalNumber(node, "highpass", AboveUpTo(0.0, kMaxFrequency));
    // Read as a signed 64-bit number so that the whole unsigned 32-bit range fits before the cast.
    layer.seed = static_cast<std::uint32_t>(node.GetOr<std::int64_t>("seed", layer.seed, InRange(0.0, 4294967295.0)));
  }
  layer.start = node.GetOr("start", layer.start, InRange(0.0, kMaxSeconds));
  layer.duration = OptionalNumber(node, "duration", AboveUpTo(0.0, kMaxSeconds));
  layer.gain = node.GetOr("gain", layer.gain, InRange(0.0, 1.0));
  if (const std::optional<JsonCursor> envelope = node.Find("envelope")) layer.envelope = ReadEnvelope(*envelope);

  // Without a duration the layer fills the rest of the sound: start 0.3 in a sound of 1 s gives
  // 0.7 s. A start at or past the sound's end gives a length of zero or less, which the next test
  // catches.
  const float length = layer.duration.value_or(soundDuration - layer.start);
  if (layer.start + length > soundDuration + kTimeTolerance || length <= 0.0f) {
    // Blames the field that was written: without a duration the default start of 0 always fits, so
    // here "start" must be present.
    node[layer.duration ? "duration" : "start"].Fail(
        "the layer (start " + content_detail::Describe(layer.start) + " s, length " + content_detail::Describe(length) +
        " s) must lie within the sound's " + content_detail::Describe(soundDuration) + " s");
  }
  const Envelope& envelope = layer.envelope;
  // Attack and decay must be over when the release begins. In a layer of 0.5 s, 0.1 + 0.2 + 0.3 =
  // 0.6 s is refused.
  const float shape = envelope.attack + envelope.decay + envelope.release;
  if (shape > length + kTimeTolerance) {
    node["envelope"].Fail("attack + decay + release (" + content_detail::Describe(shape) +
                          " s) is longer than the layer (" + content_detail::Describe(length) + " s)");
  }
  return layer;
}

SoundVariant ReadVariant(const JsonCursor& node) {
  node.ExpectOnly({"duration", "gain", "layers"});
  SoundVariant variant;
  variant.duration = node.Get<float>("duration", AboveUpTo(0.0, kMaxSeconds));
  variant.gain = node.GetOr("gain", variant.gain, InRange(0.0, 1.0));
  const JsonCursor layers = node["layers"];
  if (layers.Size() == 0) layers.Fail("expected at least one layer");
  for (const JsonCursor& layer : layers.Elements()) variant.layers.push_back(ReadLayer(layer, variant.duration));
  return variant;
}

SoundGroupRecipe ReadGroup(std::string name, const JsonCursor& node) {
  node.ExpectOnly({"volume", "variants"});
  SoundGroupRecipe group;
  group.name = std::move(name);
  group.volume = node.GetOr("volume", group.volume, InRange(0.0, 1.0));
  const JsonCursor variants = node["variants"];
  if (variants.Size() == 0) variants.Fail("expected at least one variant");
  for (const JsonCursor& variant : variants.Elements()) group.variants.push_back(ReadVariant(variant));
  return group;
}

}  // namespace

SoundRecipeSet ReadSoundRecipes(const JsonCursor& root) {
  root.ExpectOnly({"sampleRate", "spatial", "groups"});
  SoundRecipeSet set;
  set.sampleRate = root.GetOr("sampleRate", set.sampleRate, InRange(8000, 96000));
  if (const std::optional<JsonCursor> spatial = root.Find("spatial")) {
    spatial->ExpectOnly({"minDistance", "maxDistance"});
    set.spatial.minDistance = spatial->GetOr("minDistance", set.spatial.minDistance, InRange(0.0, 10000.0));
    set.spatial.maxDistance = spatial->GetOr("maxDistance", set.spatial.maxDistance, AboveUpTo(0.0, 10000.0));
    // Equal distances are refused too, so the range over which a sound fades is greater than zero.
    if (set.spatial.maxDistance <= set.spatial.minDistance) {
      (*spatial)["maxDistance"].Fail("expected a distance greater than minDistance (" +
                                     content_detail::Describe(set.spatial.minDistance) + ")");
    }
  }
  const JsonCursor groups = root["groups"];
  if (!groups.IsObject()) groups.Fail("expected an object of sound groups by name");
  for (auto& [name, group] : groups.Members()) {
    if (name.empty()) group.Fail("a sound group needs a non-empty name");
    set.groups.push_back(ReadGroup(name, group));
  }
  return set;
}

SoundRecipeSet ParseSoundRecipes(std::string_view jsonText, const std::string& fileName) {
  nlohmann::json root;
  try {
    // Syntax errors are rethrown as ContentError, so callers handle one error type for bad text
    // and bad values. The path is empty because no node exists yet.
    root = nlohmann::json::parse(jsonText);
  } catch (const nlohmann::json::exception& error) {  // parse_error, or out_of_range for a number beyond a double
    throw ContentError(fileName, "", std::string("not valid JSON (") + error.what() + ")");
  }
  return ReadSoundRecipes(JsonCursor(root, std::make_shared<const std::string>(fileName), ""));
}

namespace {

// Recipes read so far in this process, by file (see ContentReadCache).
ContentReadCache<SoundRecipeSet>& ReadRecipes() {
  // A function-local static is built on first use and then shared by all calls of
  // LoadSoundRecipes; ParseSoundRecipes does not go through it.
  static ContentReadCache<SoundRecipeSet> read(4);
  return read;
}

}  // namespace

SoundRecipeSet LoadSoundRecipes(Content& content, std::string_view name) {
  return ReadRecipes().Load(content, std::string(name), [name](Content& c) { return ReadSoundRecipes(c.Load(name)); });
}

}  // namespace platform
