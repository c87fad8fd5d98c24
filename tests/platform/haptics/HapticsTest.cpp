#include "platform/content/Content.h"
#include "platform/haptics/Haptics.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace platform;

namespace {

struct FakeRumble : RumbleDevice {
  struct Call {
    float low, high, duration;
  };
  bool connected = true;
  // Pointers into the test, because the fake itself is handed over to Haptics. The variables must
  // outlive it, so the test declares them before the Haptics object.
  std::vector<Call>* calls;
  int* stops;
  FakeRumble(std::vector<Call>* c, int* s) : calls(c), stops(s) {}
  bool IsConnected() override { return connected; }
  bool Rumble(float low, float high, float duration) override {
    calls->push_back({low, high, duration});
    return true;
  }
  void StopRumble() override { ++*stops; }
};

}  // namespace

TEST(Haptics, EveryPlayIsRecordedWithItsTimeEvenWithoutAController) {
  Engine engine;
  Haptics haptics(engine);
  engine.AddSystem(&haptics);
  for (int i = 0; i < 30; ++i) engine.Frame(0.1);
  // Thirty frames of 0.1 s put this play at 3.0 s and the next at 3.1 s. It counts as played
  // although no pulse was felt, which is what the rumbled flag tells.
  EXPECT_TRUE(haptics.Play("Light"));
  engine.Frame(0.1);
  EXPECT_TRUE(haptics.Play("Hard"));
  ASSERT_EQ(haptics.Records().size(), 2u);
  EXPECT_EQ(haptics.Records()[0].preset, "Light");
  EXPECT_NEAR(haptics.Records()[0].time, 3.0, 1e-9);
  EXPECT_FALSE(haptics.Records()[0].rumbled);
  EXPECT_EQ(haptics.Records()[1].preset, "Hard");
  EXPECT_NEAR(haptics.Records()[1].time, 3.1, 1e-9);
}

TEST(Haptics, DefaultPresetsCoverTheFivePulseKinds) {
  Engine engine;
  Haptics haptics(engine);
  for (const char* name : {"Success", "Fail", "Light", "Medium", "Hard"}) {
    const VibrationPreset* p = haptics.FindPreset(name);
    // An assert, as the next line dereferences the pointer.
    ASSERT_NE(p, nullptr) << name;
    EXPECT_FALSE(p->pulses.empty()) << name;
  }
  // Harder kinds are stronger on the heavy motor.
  EXPECT_LT(haptics.FindPreset("Light")->pulses[0].low, haptics.FindPreset("Medium")->pulses[0].low);
  EXPECT_LT(haptics.FindPreset("Medium")->pulses[0].low, haptics.FindPreset("Hard")->pulses[0].low);
}

TEST(Haptics, ConnectedControllerFeelsEachPulseWhenItIsDue) {
  Engine engine;
  std::vector<FakeRumble::Call> calls;
  int stops = 0;
  Haptics haptics(engine, std::make_unique<FakeRumble>(&calls, &stops));
  engine.AddSystem(&haptics);
  ASSERT_TRUE(haptics.Play("Success"));  // two pulses, the second 0.12 s later
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(haptics.Records().back().rumbled);
  // At 0.1 s the second pulse, due at 0.12 s, must still wait; the next frame reaches 0.15 s and
  // sends it.
  engine.Frame(0.1);
  EXPECT_EQ(calls.size(), 1u);
  engine.Frame(0.05);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FLOAT_EQ(calls[1].high, haptics.FindPreset("Success")->pulses[1].high);
  // The pattern is over as soon as its last pulse has been sent.
  EXPECT_FALSE(haptics.IsPlaying());
  // Its first pulse goes out at once and is the third call in the list.
  haptics.Play("Fail");
  haptics.Stop();
  EXPECT_EQ(stops, 1);
  engine.Frame(1.0);
  EXPECT_EQ(calls.size(), 3u);  // the stopped pattern sent no more pulses
}

TEST(Haptics, UnknownPresetPlaysNothingAndWarnsOnce) {
  Engine engine;
  Haptics haptics(engine);
  LogCapture log;
  EXPECT_FALSE(haptics.Play("Buzz"));
  // Refused again, but without a second warning for the same name.
  EXPECT_FALSE(haptics.Play("Buzz"));
  EXPECT_TRUE(haptics.Records().empty());
  EXPECT_EQ(log.Count("no vibration preset named 'Buzz'"), 1);
}

TEST(Haptics, PresetsFromContentReplaceTheDefaultsAndBadValuesNameTheField) {
  const auto parse = [](const char* text) {
    static std::vector<std::unique_ptr<nlohmann::json>> keep;
    keep.push_back(std::make_unique<nlohmann::json>(nlohmann::json::parse(text)));
    return ParseVibrationPresets(JsonCursor(*keep.back(), std::make_shared<std::string>("haptics.json"), ""));
  };
  Engine engine;
  Haptics haptics(engine);
  haptics.SetPresets(
      parse(R"({"presets": [{"name": "Tap", "pulses": [{"low": 0.1, "high": 0.2, "duration": 0.03}]}]})"));
  EXPECT_NE(haptics.FindPreset("Tap"), nullptr);
  EXPECT_EQ(haptics.FindPreset("Light"), nullptr);

  const std::pair<const char*, const char*> bad[] = {
      {R"({"presets": [{"name": "A", "pulses": [{"low": 2, "high": 0, "duration": 0.1}]}]})",
       "haptics.json: /presets/0/pulses/0/low: expected a value in [0, 1]"},
      {R"({"presets": [{"name": "A", "pulses": []}]})", "/presets/0/pulses: expected at least one pulse"},
      {R"({"presets": [{"name": "A", "pulses": [{"low": 0, "high": 0, "duration": 0.1}]},
                       {"name": "A", "pulses": [{"low": 0, "high": 0, "duration": 0.1}]}]})",
       "/presets/1/name: preset 'A' is listed twice"},
  };
  for (const auto& [text, expected] : bad) {
    std::string error;
    try {
      parse(text);
    } catch (const ContentError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
}
