#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/audio/SoundRecipe.h"
#include "platform/content/Content.h"
#include "support/TempDir.h"

namespace platform {
namespace {

// Gives no sample rate, volume, wave or gain, so the defaults test can see what the parser puts in
// their place.
constexpr const char* kMinimal = R"({
  "groups": { "beep": { "variants": [ { "duration": 0.1, "layers": [ { "type": "tone", "frequency": 440 } ] } ] } }
})";

// A later engine's content that holds the same text gets the recipes read before; an edit is read anew,
// and a broken edit is reported as on a first read.
TEST(SoundRecipe, ALaterLoadOfTheSameTextGivesTheSameRecipesAndAnEditIsReadAnew) {
  emberfrost::testing::TempDir scratch("emberfrost-sounds");
  auto write = [&](const std::string& text) { std::ofstream(scratch / "sounds.json", std::ios::trunc) << text; };
  auto names = [](const SoundRecipeSet& set) {
    std::string joined;
    for (const SoundGroupRecipe& g : set.groups)
      joined += g.name + "@" + std::to_string(g.variants.front().duration) + " ";
    return joined;
  };
  write(R"({"groups": {"beep": {"variants": [{"duration": 0.1, "layers": [{"type": "tone", "frequency": 440}]}]}}})");
  Content first(scratch.Path());
  const std::string read = names(LoadSoundRecipes(first));
  Content later(scratch.Path());
  EXPECT_EQ(names(LoadSoundRecipes(later)), read);

  write(R"({"groups": {"boop": {"variants": [{"duration": 0.2, "layers": [{"type": "tone", "frequency": 220}]}]}}})");
  Content edited(scratch.Path());
  EXPECT_EQ(names(LoadSoundRecipes(edited)), "boop@" + std::to_string(0.2f) + " ");
  EXPECT_NE(names(LoadSoundRecipes(edited)), read);

  write(R"({"groups": {"boop": {"variants": []}}})");
  Content broken(scratch.Path());
  try {
    LoadSoundRecipes(broken);
    ADD_FAILURE() << "a sound group without variants was taken";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("expected at least one variant"), std::string::npos) << e.what();
  }
}

TEST(SoundRecipe, ReadsEveryField) {
  const SoundRecipeSet set = ParseSoundRecipes(R"({
    "sampleRate": 22050,
    "spatial": { "minDistance": 1, "maxDistance": 20 },
    "groups": {
      "zap": { "volume": 0.5, "variants": [
        { "duration": 0.5, "gain": 0.8, "layers": [
          { "type": "tone", "wave": "square", "frequency": 200, "frequencyEnd": 800, "duty": 0.25,
            "vibratoRate": 5, "vibratoDepth": 1, "start": 0.1, "duration": 0.2, "gain": 0.7,
            "envelope": { "attack": 0.01, "decay": 0.02, "sustain": 0.5, "release": 0.05 } },
          { "type": "noise", "noise": "crackle", "density": 90, "lowpass": 3000, "lowpassEnd": 500,
            "highpass": 100, "seed": 7 } ] } ] },
      "beep": { "variants": [ { "duration": 0.1, "layers": [ { "type": "tone", "frequency": 440 } ] } ] }
    }
  })",
                                               "sounds.json");

  EXPECT_EQ(set.sampleRate, 22050);
  EXPECT_FLOAT_EQ(set.spatial.minDistance, 1.0f);
  EXPECT_FLOAT_EQ(set.spatial.maxDistance, 20.0f);
  ASSERT_EQ(set.groups.size(), 2u);
  const SoundGroupRecipe& zap = set.groups[1];
  EXPECT_EQ(zap.name, "zap");
  EXPECT_FLOAT_EQ(zap.volume, 0.5f);
  ASSERT_EQ(zap.variants.size(), 1u);
  ASSERT_EQ(zap.variants[0].layers.size(), 2u);
  EXPECT_FLOAT_EQ(zap.variants[0].gain, 0.8f);

  const SoundLayer& tone = zap.variants[0].layers[0];
  EXPECT_EQ(tone.kind, LayerKind::Tone);
  EXPECT_EQ(tone.wave, Waveform::Square);
  EXPECT_FLOAT_EQ(tone.frequency, 200.0f);
  EXPECT_FLOAT_EQ(tone.frequencyEnd.value(), 800.0f);
  EXPECT_FLOAT_EQ(tone.duty, 0.25f);
  EXPECT_FLOAT_EQ(tone.start, 0.1f);
  EXPECT_FLOAT_EQ(tone.duration.value(), 0.2f);
  EXPECT_FLOAT_EQ(tone.envelope.sustain, 0.5f);
  EXPECT_FLOAT_EQ(tone.envelope.release, 0.05f);

  const SoundLayer& noise = zap.variants[0].layers[1];
  EXPECT_EQ(noise.kind, LayerKind::Noise);
  EXPECT_EQ(noise.noise, NoiseKind::Crackle);
  EXPECT_FLOAT_EQ(noise.lowpassEnd.value(), 500.0f);
  EXPECT_EQ(noise.seed, 7u);
  EXPECT_FALSE(noise.duration.has_value());
}

TEST(SoundRecipe, DefaultsApplyWhenFieldsAreLeftOut) {
  const SoundRecipeSet set = ParseSoundRecipes(kMinimal, "sounds.json");
  EXPECT_EQ(set.sampleRate, 44100);
  // The at() calls throw on a missing element, so a parser that returned an empty set fails here
  // instead of reading past the end.
  const SoundLayer& layer = set.groups.at(0).variants.at(0).layers.at(0);
  EXPECT_EQ(layer.wave, Waveform::Sine);
  EXPECT_FLOAT_EQ(layer.gain, 1.0f);
  EXPECT_FLOAT_EQ(set.groups[0].volume, 1.0f);
}

// One broken recipe and the error it must cause. The name also becomes the suffix of the test's
// name, so it has to be unique in the table and made of letters, digits or underscores.
struct BadRecipe {
  const char* name;
  const char* json;
  const char* path;    // expected JSON path in the message ("" when the whole file is at fault)
  const char* reason;  // expected part of the reason
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadRecipe. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadRecipe& bad, std::ostream* out) { *out << bad.name; }

class SoundRecipeErrors : public testing::TestWithParam<BadRecipe> {};

TEST_P(SoundRecipeErrors, NameFilePathAndReason) {
  const BadRecipe& bad = GetParam();
  try {
    ParseSoundRecipes(bad.json, "content/sounds.json");
    FAIL() << "expected an error";
  } catch (const ContentError& error) {
    EXPECT_EQ(error.File(), "content/sounds.json");
    EXPECT_EQ(error.Path(), bad.path);
    EXPECT_NE(error.Reason().find(bad.reason), std::string::npos) << error.what();
  }
}

#define LAYER(fields) \
  R"({"groups": {"g": {"variants": [{"duration": 0.5, "layers": [{"type": "tone", "frequency": 440)" fields "}]}]}}}"
#define NOISE(fields) R"({"groups": {"g": {"variants": [{"duration": 0.5, "layers": [{"type": "noise")" fields "}]}]}}}"

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundRecipeErrors,
    testing::Values(
        BadRecipe{"NotJson", "{ nope", "", "not valid JSON"},
        BadRecipe{"NoGroups", R"({"sampleRate": 44100})", "/groups", "missing field"},
        BadRecipe{"UnknownTopField", R"({"groups": {}, "volume": 1})", "/volume", "unknown field"},
        BadRecipe{"GroupsNotObject", R"({"groups": []})", "/groups", "expected an object"},
        BadRecipe{"NoVariants", R"({"groups": {"g": {"variants": []}}})", "/groups/g/variants",
                  "expected at least one variant"},
        BadRecipe{"NoDuration", R"({"groups": {"g": {"variants": [{"layers": [{"type": "tone", "frequency": 1}]}]}}})",
                  "/groups/g/variants/0/duration", "missing field"},
        BadRecipe{
            "NegativeDuration",
            R"({"groups": {"g": {"variants": [{"duration": -1, "layers": [{"type": "tone", "frequency": 1}]}]}}})",
            "/groups/g/variants/0/duration", "expected a value in (0, 10], found -1"},
        BadRecipe{"NoLayers", R"({"groups": {"g": {"variants": [{"duration": 1, "layers": []}]}}})",
                  "/groups/g/variants/0/layers", "expected at least one layer"},
        BadRecipe{"NoType", R"({"groups": {"g": {"variants": [{"duration": 1, "layers": [{"frequency": 1}]}]}}})",
                  "/groups/g/variants/0/layers/0/type", "missing field"},
        BadRecipe{"BadType", R"({"groups": {"g": {"variants": [{"duration": 1, "layers": [{"type": "drum"}]}]}}})",
                  "/groups/g/variants/0/layers/0/type", "expected one of \"tone\", \"noise\""},
        BadRecipe{"BadWave", LAYER(R"(, "wave": "pulse")"), "/groups/g/variants/0/layers/0/wave",
                  "expected one of \"sine\", \"square\", \"triangle\", \"saw\""},
        BadRecipe{
            "FrequencyText",
            R"({"groups": {"g": {"variants": [{"duration": 1, "layers": [{"type": "tone", "frequency": "A4"}]}]}}})",
            "/groups/g/variants/0/layers/0/frequency", "expected a number"},
        BadRecipe{"GainTooHigh", LAYER(R"(, "gain": 2)"), "/groups/g/variants/0/layers/0/gain",
                  "expected a value in [0, 1], found 2"},
        BadRecipe{"Misspelt", LAYER(R"(, "frequncyEnd": 2)"), "/groups/g/variants/0/layers/0/frequncyEnd",
                  "unknown field"},
        BadRecipe{"NoiseFieldOnTone", LAYER(R"(, "lowpass": 200)"), "/groups/g/variants/0/layers/0/lowpass",
                  "not used by a tone layer"},
        BadRecipe{"ToneFieldOnNoise", NOISE(R"(, "frequency": 200)"), "/groups/g/variants/0/layers/0/frequency",
                  "not used by a noise layer"},
        BadRecipe{"LayerPastEnd", LAYER(R"(, "start": 0.4, "duration": 0.2)"), "/groups/g/variants/0/layers/0/duration",
                  "must lie within the sound's 0.5 s"},
        BadRecipe{"StartPastEnd", LAYER(R"(, "start": 0.6)"), "/groups/g/variants/0/layers/0/start", "must lie within"},
        BadRecipe{"EnvelopeTooLong", LAYER(R"(, "envelope": {"attack": 0.3, "release": 0.3})"),
                  "/groups/g/variants/0/layers/0/envelope", "longer than the layer"},
        BadRecipe{"EnvelopeUnknown", LAYER(R"(, "envelope": {"hold": 0.1})"),
                  "/groups/g/variants/0/layers/0/envelope/hold", "unknown field"},
        BadRecipe{"SustainAboveOne", LAYER(R"(, "envelope": {"sustain": 1.5})"),
                  "/groups/g/variants/0/layers/0/envelope/sustain", "expected a value in [0, 1]"},
        BadRecipe{"LowpassEndAlone", NOISE(R"(, "lowpassEnd": 100)"), "/groups/g/variants/0/layers/0/lowpassEnd",
                  "needs \"lowpass\""},
        BadRecipe{"NegativeSeed", NOISE(R"(, "seed": -3)"), "/groups/g/variants/0/layers/0/seed",
                  "expected a value in [0, "},
        BadRecipe{"SpatialInverted", R"({"spatial": {"minDistance": 10, "maxDistance": 5}, "groups": {}})",
                  "/spatial/maxDistance", "greater than minDistance"},
        BadRecipe{"SampleRateLow", R"({"sampleRate": 100, "groups": {}})", "/sampleRate",
                  "expected a value in [8000, 96000]"}),
    [](const testing::TestParamInfo<BadRecipe>& info) { return std::string(info.param.name); });

#undef LAYER
#undef NOISE

TEST(SoundRecipe, MissingFileIsReportedByTheContentLoader) {
  // Built outside the try block, so the content folder itself must exist: a missing folder makes
  // this constructor throw, and the test would fail for another reason than the one it checks.
  Content content(std::string(EMBERFROST_SOURCE_DIR) + "/content");
  try {
    LoadSoundRecipes(content, "no-such-sounds.json");
    FAIL() << "expected an error";
  } catch (const ContentError& error) {
    // The error may show the file with its folder in front, so the name is searched for and not
    // compared whole.
    EXPECT_NE(error.File().find("no-such-sounds.json"), std::string::npos) << error.what();
    EXPECT_EQ(error.Reason(), "file not found");
  }
}

}  // namespace
}  // namespace platform
