#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/AudioManager.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/runtime/Log.h"

namespace platform {
namespace {

SoundBank TwoSounds() {
  SoundBank bank;
  SoundVariant blip;
  blip.duration = 0.05f;
  blip.layers.push_back(SoundLayer{});
  // Long enough to be still playing however late a busy machine lets the test look again.
  SoundVariant hum;
  hum.duration = 30.0f;
  hum.layers.push_back(SoundLayer{});
  bank.Add(SoundGroup{"blip", 1.0f, {SoundBuffer{Synthesise(blip, 22050), 22050}}});
  bank.Add(SoundGroup{"hum", 1.0f, {SoundBuffer{Synthesise(hum, 22050), 22050}}});
  return bank;
}

// The dummy driver consumes sound in real time, so a voice ends after about its duration.
bool WaitUntilEnded(AudioManager& manager, VoiceId voice) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    manager.Update();
    if (!manager.IsPlaying(voice)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(SdlMixerBackend, PlaysMovesAndStopsThroughTheDummyDriver) {
  // SDL reads this variable when audio is opened, so it must be set before the backend is built.
  // The last argument replaces any value already in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  LogCapture log;
  auto backend = std::make_unique<SdlMixerBackend>(SdlMixerBackend::Options{22050, 8, 512});
  SdlMixerBackend* sdl = backend.get();
  ASSERT_TRUE(sdl->IsOpen());
  EXPECT_TRUE(sdl->UsesDummyDriver());
  EXPECT_EQ(sdl->DriverName(), "dummy");
  EXPECT_EQ(log.CountAtLeast(LogLevel::Warn), 0);

  AudioManager manager(TwoSounds(), std::move(backend), [](int lower, int) { return lower; });
  manager.SetListener({0, 0, 0}, {0, 0, -1});
  const VoiceId blip = manager.Play("blip");
  const VoiceId hum = manager.PlayFollowing("hum", 5, [] { return glm::vec3(10, 0, 0); });
  ASSERT_NE(blip, 0u);
  ASSERT_NE(hum, 0u);
  EXPECT_TRUE(manager.IsPlaying(hum));
  // Muting must not end or freeze a voice: the blip still has to run out below while the hum goes
  // on.
  manager.Mixer().SetFloat("MasterVolume", -80.0f);
  manager.Update();

  EXPECT_TRUE(WaitUntilEnded(manager, blip));
  EXPECT_TRUE(manager.IsPlaying(hum));
  manager.StopAll(5);
  EXPECT_FALSE(manager.IsPlaying(hum));
  EXPECT_EQ(manager.PlayingCount(), 0u);
}

// What the device was sent over the next few of the dummy driver's buffers (a little longer on a busy
// machine when sound is expected and nothing came yet).
SdlMixerBackend::OutputPeaks Listen(SdlMixerBackend& backend, bool expectSound = true) {
  // Taking the peaks also resets them, so this call throws away whatever was heard before the
  // change under test.
  backend.TakeOutputPeaks();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  SdlMixerBackend::OutputPeaks peaks = backend.TakeOutputPeaks();
  // Up to 20 more waits of 50 ms, one second in all, and only while both sides are still zero. A
  // caller that expects silence skips the loop, since zero is then the right answer.
  for (int i = 0; expectSound && peaks.left == 0 && peaks.right == 0 && i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    peaks = backend.TakeOutputPeaks();
  }
  return peaks;
}

TEST(SdlMixerBackend, PansByDirectionFadesByDistanceAndMutesAtMinusEighty) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto backend = std::make_unique<SdlMixerBackend>(SdlMixerBackend::Options{22050, 8, 512});
  SdlMixerBackend* sdl = backend.get();
  SoundBank bank = TwoSounds();
  bank.SetSpatial(SpatialSettings{2.0f, 20.0f});
  AudioManager manager(std::move(bank), std::move(backend), [](int lower, int) { return lower; });
  // The listener looks along -z, which puts +x on its right and -x on its left.
  manager.SetListener({0, 0, 0}, {0, 0, -1});

  glm::vec3 where(1, 0, 0);
  // The provider reads where by reference, so each later assignment takes effect at the next
  // Update.
  const VoiceId hum = manager.PlayFollowing("hum", 1, [&] { return where; });
  const SdlMixerBackend::OutputPeaks right = Listen(*sdl);
  // The peak is a 16-bit sample value with a maximum of 32767. At distance 1 the hum is still
  // loud, and this reading is the reference for the distance check below.
  EXPECT_GT(right.right, 15000);
  EXPECT_GT(right.right, 2 * right.left);

  where = glm::vec3(-1, 0, 0);
  manager.Update();
  const SdlMixerBackend::OutputPeaks left = Listen(*sdl);
  EXPECT_GT(left.left, 2 * left.right);

  where = glm::vec3(0, 0, -15);  // ahead, most of the way to silence
  manager.Update();
  const SdlMixerBackend::OutputPeaks far = Listen(*sdl);
  // The sound is now straight ahead, so the louder side is compared: at distance 15 it must have
  // lost over half its level without being silent yet.
  EXPECT_LT(std::max(far.left, far.right), right.right / 2);
  EXPECT_GT(std::max(far.left, far.right), 0);

  manager.Mixer().SetFloat("MasterVolume", -80.0f);
  const SdlMixerBackend::OutputPeaks muted = Listen(*sdl, false);
  EXPECT_EQ(muted.left, 0);
  EXPECT_EQ(muted.right, 0);
  // The muted voice still counts as playing, so it has to be stopped explicitly before the next
  // measurement.
  EXPECT_TRUE(manager.IsPlaying(hum));

  manager.Mixer().SetFloat("MasterVolume", 0.0f);
  // The old hum must be gone before the new one starts, or its position would disturb the balance
  // measured below.
  manager.StopAll(1);
  manager.Play("hum");  // not positioned: centred
  const SdlMixerBackend::OutputPeaks centred = Listen(*sdl);
  EXPECT_GT(centred.left, 15000);
  // The sides may differ by a small margin, here 500 against peaks above 15000.
  EXPECT_NEAR(centred.left, centred.right, 500);
}

TEST(SdlMixerBackend, DropsStartsBeyondItsChannels) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The options allow two channels, which the first two hums fill.
  AudioManager manager(TwoSounds(), std::make_unique<SdlMixerBackend>(SdlMixerBackend::Options{22050, 2, 512}),
                       [](int lower, int) { return lower; });
  EXPECT_NE(manager.Play("hum"), 0u);
  EXPECT_NE(manager.Play("hum"), 0u);
  // With no free channel the start is dropped and returns 0. No playing voice is cut off to make
  // room, and stopping the voices frees their channels again.
  EXPECT_EQ(manager.Play("hum"), 0u);
  manager.StopEverything();
  EXPECT_NE(manager.Play("hum"), 0u);
}

TEST(SdlMixerBackend, FallsBackToTheDummyDriverWithOneWarning) {
  // SDL has no driver of this name, so opening audio with it fails and the backend has to fall
  // back.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  {
    // The inner scope destroys the backend before the log is counted, so a warning from closing it
    // would be counted too.
    SdlMixerBackend backend(SdlMixerBackend::Options{22050, 4, 512});
    EXPECT_TRUE(backend.IsOpen());
    EXPECT_TRUE(backend.UsesDummyDriver());
  }
  // Together the two counts show that there is one warning in total and that it names the dummy
  // driver.
  EXPECT_EQ(log.CountAtLeast(LogLevel::Warn), 1);
  EXPECT_EQ(log.Count("dummy driver"), 1);
  // The environment belongs to the whole process, so the working driver is put back for tests that
  // run later.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace platform
