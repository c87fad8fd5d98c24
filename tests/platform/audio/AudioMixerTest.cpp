/*
 * Checks the mixer's one exposed parameter, MasterVolume, which is set in decibels and read back
 * as a linear gain. SetFloat clamps the value, stores it and tells the change listener, while an
 * unknown name is refused with a single warning. The conversion functions between decibels and
 * gain are checked on their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/AudioMixer.h"
#include "platform/runtime/Log.h"

namespace platform {
namespace {

TEST(AudioMixer, MasterVolumeIsExposedAtZeroDecibels) {
  const AudioMixer mixer;
  EXPECT_TRUE(mixer.HasParameter("MasterVolume"));
  EXPECT_FLOAT_EQ(mixer.GetFloat("MasterVolume").value(), 0.0f);
  EXPECT_FLOAT_EQ(mixer.MasterGain(), 1.0f);
}

TEST(AudioMixer, DecibelsMapToGain) {
  struct Case {
    float decibels;
    float gain;
  };
  // Gain is 10 to the power of decibels / 20, so -20 gives 0.1 and -60 gives 0.001. From -80 down
  // the result is silence instead of the formula's 0.0001.
  for (const Case& c : {Case{0.0f, 1.0f}, Case{-6.0206f, 0.5f}, Case{-20.0f, 0.1f}, Case{-60.0f, 0.001f},
                        Case{-80.0f, 0.0f}, Case{-120.0f, 0.0f}}) {
    EXPECT_NEAR(DecibelsToGain(c.decibels), c.gain, 1e-4f) << c.decibels;
  }
  EXPECT_FLOAT_EQ(GainToDecibels(1.0f), 0.0f);
  // The logarithm of zero is minus infinity, so silence maps to the floor of -80.
  EXPECT_FLOAT_EQ(GainToDecibels(0.0f), -80.0f);
  EXPECT_NEAR(GainToDecibels(0.1f), -20.0f, 1e-4f);
}

TEST(AudioMixer, SilentAtMinusEighty) {
  AudioMixer mixer;
  EXPECT_TRUE(mixer.SetFloat("MasterVolume", -80.0f));
  EXPECT_FLOAT_EQ(mixer.MasterGain(), 0.0f);
  EXPECT_FLOAT_EQ(mixer.GetFloat("MasterVolume").value(), -80.0f);
}

// The range is -80 to 20 decibels, and values outside it move to the nearer end.
TEST(AudioMixer, ValuesAreClampedToTheRange) {
  AudioMixer mixer;
  mixer.SetFloat("MasterVolume", -500.0f);
  EXPECT_FLOAT_EQ(mixer.GetFloat("MasterVolume").value(), -80.0f);
  mixer.SetFloat("MasterVolume", 100.0f);
  EXPECT_FLOAT_EQ(mixer.GetFloat("MasterVolume").value(), 20.0f);
  // NaN compares false with both limits, so an ordinary clamp could let it through. It has to end
  // up as silence.
  mixer.SetFloat("MasterVolume", std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(mixer.MasterGain(), 0.0f);
}

TEST(AudioMixer, ChangesAreReportedToTheListener) {
  AudioMixer mixer;
  std::vector<std::pair<std::string, float>> changes;
  // The name arrives as a view and is copied into a string, so the list does not depend on how
  // long the view stays valid.
  mixer.SetChangeListener([&](std::string_view name, float value) { changes.emplace_back(name, value); });
  mixer.SetFloat("MasterVolume", -80.0f);
  mixer.SetFloat("MasterVolume", 0.0f);
  EXPECT_EQ(changes, (std::vector<std::pair<std::string, float>>{{"MasterVolume", -80.0f}, {"MasterVolume", 0.0f}}));
}

TEST(AudioMixer, UnknownParameterWarnsOnceAndChangesNothing) {
  LogCapture log;
  AudioMixer mixer;
  EXPECT_FALSE(mixer.SetFloat("MusicVolume", -10.0f));
  EXPECT_FALSE(mixer.SetFloat("MusicVolume", -20.0f));
  // Reading an unknown name gives an empty optional, and the count below shows it adds no second
  // warning.
  EXPECT_FALSE(mixer.GetFloat("MusicVolume").has_value());
  EXPECT_EQ(log.Count("\"MusicVolume\""), 1);
  EXPECT_FLOAT_EQ(mixer.MasterGain(), 1.0f);
}

}  // namespace
}  // namespace platform
