#pragma once
// A bare engine with what the feedback components play through: an audio manager over the recording
// backend (a few named groups of known lengths), the haptics facility recording its presets, and the
// settings component on an in-memory store.
#include "core/GameSettings.h"
#include "platform/audio/AudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/haptics/Haptics.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace emberfrost::testing {

inline platform::SoundGroup TestGroup(const std::string& name, double seconds) {
  platform::SoundGroup group;
  group.name = name;
  group.variants.push_back(
      platform::SoundBuffer{std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000), 1000), 1000});
  return group;
}

class FeedbackTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 120.0;

  platform::Engine engine{7};
  platform::RecordingBackend* recorder = nullptr;
  platform::AudioManager* audio = nullptr;
  platform::Haptics* haptics = nullptr;
  GameSettings* settings = nullptr;

  void SetUp() override {
    engine.AddService(platform::PrefsStore::InMemory());
    platform::SoundBank bank;
    for (const char* name : {"trailunlock", "coin", "footstep", "grass"}) bank.Add(TestGroup(name, 5.0));
    auto backend = std::make_unique<platform::RecordingBackend>([this] { return engine.GetTime().time; });
    recorder = backend.get();
    audio = &engine.AddService(std::make_unique<platform::AudioManager>(std::move(bank), std::move(backend),
                                                                        [](int low, int) { return low; }));
    auto& audioSystem = engine.AddService(std::make_unique<platform::AudioSystem>(*audio));
    engine.AddSystem(&audioSystem);
    haptics = &engine.AddService(std::make_unique<platform::Haptics>(engine));
    engine.AddSystem(haptics);
    settings = &engine.CreateObject("Settings").AddComponent<GameSettings>();
  }

  void Frame(double seconds = kFrame) {
    engine.GetInput().BeginFrame();
    engine.Frame(seconds);
  }
  // Advances game time by `seconds` in small frames, the last one cut to land on the total.
  void Advance(double seconds) {
    const double end = engine.GetTime().time + seconds;
    while (engine.GetTime().time + kFrame < end - 1e-9) Frame();
    if (end - engine.GetTime().time > 1e-9) Frame(end - engine.GetTime().time);
  }
  int Played(const std::string& group) const {
    const std::vector<std::string> groups = recorder->PlayedGroups();
    return static_cast<int>(std::count(groups.begin(), groups.end(), group));
  }
  std::vector<std::string> Presets() const {
    std::vector<std::string> out;
    for (const platform::HapticRecord& r : haptics->Records()) out.push_back(r.preset);
    return out;
  }
};

}  // namespace emberfrost::testing
