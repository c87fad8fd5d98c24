#include "platform/audio/SoundRecipe.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace platform {
namespace {

using Json = nlohmann::json;

[[noreturn]] void ThrowContentError(const std::string& file, const std::string& path, const std::string& reason) {
  throw std::runtime_error(file + ": " + (path.empty() ? "/" : path) + ": " + reason);
}

std::string FormatNumber(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// One JSON object being read, with the path that names it in error messages. Every field must be
// known: a misspelt field is reported instead of silently falling back to a default.
class ObjectReader {
public:
  ObjectReader(const Json& node, std::string path, const std::string& file,
               std::initializer_list<std::string_view> knownFields)
      : node_(node), path_(std::move(path)), file_(file) {
    if (!node_.is_object()) Fail(path_, "expected an object");
    for (const auto& item : node_.items()) {
      bool known = false;
      for (std::string_view field : knownFields) known = known || item.key() == field;
      if (!known) Fail(FieldPath(item.key()), "unknown field");
    }
  }

  [[noreturn]] void Fail(const std::string& path, const std::string& reason) const {
    ThrowContentError(file_, path, reason);
  }
  std::string FieldPath(std::string_view field) const { return path_ + "/" + std::string(field); }
  bool Has(std::string_view field) const { return node_.contains(field); }
  const Json& Get(std::string_view field) const { return node_.at(field); }

  // A number within [minimum, maximum]; `minimumExclusive` makes the lower bound open.
  std::optional<float> OptionalNumber(std::string_view field, double minimum, double maximum,
                                      bool minimumExclusive = false) const {
    if (!Has(field)) return std::nullopt;
    const Json& value = Get(field);
    if (!value.is_number()) Fail(FieldPath(field), "expected a number");
    const double number = value.get<double>();
    const bool belowMinimum = minimumExclusive ? number <= minimum : number < minimum;
    if (belowMinimum || number > maximum) {
      Fail(FieldPath(field), "expected a number " + std::string(minimumExclusive ? "> " : ">= ") +
                                 FormatNumber(minimum) + " and <= " + FormatNumber(maximum) + ", got " +
                                 FormatNumber(number));
    }
    return static_cast<float>(number);
  }
  float Number(std::string_view field, double minimum, double maximum, float fallback,
               bool minimumExclusive = false) const {
    return OptionalNumber(field, minimum, maximum, minimumExclusive).value_or(fallback);
  }
  float RequiredNumber(std::string_view field, double minimum, double maximum, bool minimumExclusive = false) const {
    if (!Has(field)) Fail(FieldPath(field), "missing required field");
    return *OptionalNumber(field, minimum, maximum, minimumExclusive);
  }

  // One of a fixed set of names; returns the index of the name matched.
  std::size_t Choice(std::string_view field, std::initializer_list<std::string_view> names, std::size_t fallback) const {
    if (!Has(field)) return fallback;
    const Json& value = Get(field);
    std::string expected;
    std::size_t index = 0;
    for (std::string_view name : names) {
      if (value.is_string() && value.get<std::string>() == name) return index;
      expected += (index == 0 ? "" : ", ") + std::string("\"") + std::string(name) + "\"";
      ++index;
    }
    Fail(FieldPath(field), "expected one of " + expected);
  }

  const Json& NonEmptyArray(std::string_view field) const {
    if (!Has(field)) Fail(FieldPath(field), "missing required field");
    const Json& value = Get(field);
    if (!value.is_array() || value.empty()) Fail(FieldPath(field), "expected a non-empty array");
    return value;
  }

private:
  const Json& node_;
  std::string path_;
  const std::string& file_;
};

constexpr double kMaxSeconds = 10.0;
constexpr double kMaxFrequency = 20000.0;
// Allowance for decimal seconds in content (0.1 + 0.2 > 0.3 in floating point).
constexpr float kTimeTolerance = 1e-4f;

Envelope ReadEnvelope(const Json& node, const std::string& path, const std::string& file) {
  const ObjectReader reader(node, path, file, {"attack", "decay", "sustain", "release"});
  Envelope envelope;
  envelope.attack = reader.Number("attack", 0.0, kMaxSeconds, envelope.attack);
  envelope.decay = reader.Number("decay", 0.0, kMaxSeconds, envelope.decay);
  envelope.sustain = reader.Number("sustain", 0.0, 1.0, envelope.sustain);
  envelope.release = reader.Number("release", 0.0, kMaxSeconds, envelope.release);
  return envelope;
}

SoundLayer ReadLayer(const Json& node, const std::string& path, const std::string& file, float soundDuration) {
  const ObjectReader reader(node, path, file,
                            {"type", "wave", "frequency", "frequencyEnd", "duty", "vibratoRate", "vibratoDepth",
                             "noise", "density", "lowpass", "lowpassEnd", "highpass", "seed", "start", "duration",
                             "gain", "envelope"});
  SoundLayer layer;
  if (!reader.Has("type")) reader.Fail(reader.FieldPath("type"), "missing required field");
  layer.kind = static_cast<LayerKind>(reader.Choice("type", {"tone", "noise"}, 0));

  // Fields of the other kind of layer are mistakes worth reporting, not silently ignored.
  const auto rejectFields = [&](std::initializer_list<std::string_view> fields, std::string_view kind) {
    for (std::string_view field : fields) {
      if (reader.Has(field)) reader.Fail(reader.FieldPath(field), "not used by a " + std::string(kind) + " layer");
    }
  };
  if (layer.kind == LayerKind::Tone) {
    rejectFields({"noise", "density", "lowpass", "lowpassEnd", "highpass", "seed"}, "tone");
    layer.wave = static_cast<Waveform>(reader.Choice("wave", {"sine", "square", "triangle", "saw"}, 0));
    layer.frequency = reader.RequiredNumber("frequency", 0.0, kMaxFrequency, true);
    layer.frequencyEnd = reader.OptionalNumber("frequencyEnd", 0.0, kMaxFrequency, true);
    layer.duty = reader.Number("duty", 0.0, 1.0, layer.duty, true);
    if (layer.duty >= 1.0f) reader.Fail(reader.FieldPath("duty"), "expected a number < 1");
    layer.vibratoRate = reader.Number("vibratoRate", 0.0, 100.0, layer.vibratoRate);
    layer.vibratoDepth = reader.Number("vibratoDepth", 0.0, 12.0, layer.vibratoDepth);
  } else {
    rejectFields({"wave", "frequency", "frequencyEnd", "duty", "vibratoRate", "vibratoDepth"}, "noise");
    layer.noise = static_cast<NoiseKind>(reader.Choice("noise", {"white", "crackle"}, 0));
    layer.density = reader.Number("density", 0.0, 20000.0, layer.density, true);
    layer.lowpass = reader.OptionalNumber("lowpass", 0.0, kMaxFrequency, true);
    layer.lowpassEnd = reader.OptionalNumber("lowpassEnd", 0.0, kMaxFrequency, true);
    if (layer.lowpassEnd && !layer.lowpass) reader.Fail(reader.FieldPath("lowpassEnd"), "needs \"lowpass\" as well");
    layer.highpass = reader.OptionalNumber("highpass", 0.0, kMaxFrequency, true);
    if (reader.Has("seed")) {
      const Json& seed = reader.Get("seed");
      if (!seed.is_number_unsigned() || seed.get<std::uint64_t>() > 0xffffffffu) {
        reader.Fail(reader.FieldPath("seed"), "expected an integer from 0 to 4294967295");
      }
      layer.seed = seed.get<std::uint32_t>();
    }
  }
  layer.start = reader.Number("start", 0.0, kMaxSeconds, layer.start);
  layer.duration = reader.OptionalNumber("duration", 0.0, kMaxSeconds, true);
  layer.gain = reader.Number("gain", 0.0, 1.0, layer.gain);
  if (reader.Has("envelope")) layer.envelope = ReadEnvelope(reader.Get("envelope"), reader.FieldPath("envelope"), file);

  const float length = layer.duration.value_or(soundDuration - layer.start);
  if (layer.start + length > soundDuration + kTimeTolerance || length <= 0.0f) {
    reader.Fail(layer.duration ? reader.FieldPath("duration") : reader.FieldPath("start"),
                "the layer (start " + FormatNumber(layer.start) + " s, length " + FormatNumber(length) +
                    " s) must lie within the sound's " + FormatNumber(soundDuration) + " s");
  }
  const Envelope& envelope = layer.envelope;
  if (envelope.attack + envelope.decay + envelope.release > length + kTimeTolerance) {
    reader.Fail(reader.FieldPath("envelope"), "attack + decay + release (" +
                                                  FormatNumber(envelope.attack + envelope.decay + envelope.release) +
                                                  " s) is longer than the layer (" + FormatNumber(length) + " s)");
  }
  return layer;
}

SoundVariant ReadVariant(const Json& node, const std::string& path, const std::string& file) {
  const ObjectReader reader(node, path, file, {"duration", "gain", "layers"});
  SoundVariant variant;
  variant.duration = reader.RequiredNumber("duration", 0.0, kMaxSeconds, true);
  variant.gain = reader.Number("gain", 0.0, 1.0, variant.gain);
  const Json& layers = reader.NonEmptyArray("layers");
  for (std::size_t i = 0; i < layers.size(); ++i) {
    variant.layers.push_back(ReadLayer(layers[i], reader.FieldPath("layers") + "/" + std::to_string(i), file,
                                       variant.duration));
  }
  return variant;
}

SoundGroupRecipe ReadGroup(const std::string& name, const Json& node, const std::string& path, const std::string& file) {
  const ObjectReader reader(node, path, file, {"volume", "variants"});
  SoundGroupRecipe group;
  group.name = name;
  group.volume = reader.Number("volume", 0.0, 1.0, group.volume);
  const Json& variants = reader.NonEmptyArray("variants");
  for (std::size_t i = 0; i < variants.size(); ++i) {
    group.variants.push_back(ReadVariant(variants[i], reader.FieldPath("variants") + "/" + std::to_string(i), file));
  }
  return group;
}

}  // namespace

SoundRecipeSet ParseSoundRecipes(std::string_view jsonText, const std::string& fileName) {
  Json root;
  try {
    root = Json::parse(jsonText);
  } catch (const Json::parse_error& error) {
    ThrowContentError(fileName, "", std::string("not valid JSON (") + error.what() + ")");
  }

  const ObjectReader reader(root, "", fileName, {"sampleRate", "spatial", "groups"});
  SoundRecipeSet set;
  set.sampleRate = static_cast<int>(reader.Number("sampleRate", 8000, 96000, static_cast<float>(set.sampleRate)));
  if (reader.Has("spatial")) {
    const ObjectReader spatial(reader.Get("spatial"), "/spatial", fileName, {"minDistance", "maxDistance"});
    set.spatial.minDistance = spatial.Number("minDistance", 0.0, 10000.0, set.spatial.minDistance);
    set.spatial.maxDistance = spatial.Number("maxDistance", 0.0, 10000.0, set.spatial.maxDistance, true);
    if (set.spatial.maxDistance <= set.spatial.minDistance) {
      spatial.Fail("/spatial/maxDistance", "expected a distance greater than minDistance (" +
                                               FormatNumber(set.spatial.minDistance) + ")");
    }
  }
  if (!reader.Has("groups")) reader.Fail("/groups", "missing required field");
  const Json& groups = reader.Get("groups");
  if (!groups.is_object()) reader.Fail("/groups", "expected an object of sound groups by name");
  for (const auto& item : groups.items()) {
    if (item.key().empty()) reader.Fail("/groups/", "a sound group needs a non-empty name");
    set.groups.push_back(ReadGroup(item.key(), item.value(), "/groups/" + item.key(), fileName));
  }
  return set;
}

SoundRecipeSet LoadSoundRecipes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) ThrowContentError(file.string(), "", "cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseSoundRecipes(text.str(), file.string());
}

}  // namespace platform
