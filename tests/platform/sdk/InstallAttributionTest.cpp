// The local install-attribution SDK: callbacks from its worker reach the main thread through the queue,
// the device id is made once and kept, and conversion text becomes a map (or an empty one, warned).
#include "platform/sdk/InstallAttribution.h"

#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace platform;
using platform::testing::TempDir;

namespace {

// Notes each callback as text, with the thread it came on at the same index. The vectors have no
// lock, so the callbacks must arrive on the thread that runs the test.
struct Listener : ConversionListener {
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
  void Record(std::string call) {
    calls.push_back(std::move(call));
    threads.push_back(std::this_thread::get_id());
  }
  void OnConversionDataSuccess(const std::string& d) override { Record("success " + d); }
  void OnConversionDataFail(const std::string& e) override { Record("fail " + e); }
  void OnAppOpenAttribution(const std::string& d) override { Record("appOpen " + d); }
  void OnAppOpenAttributionFailure(const std::string& e) override { Record("appOpenFail " + e); }
};

// Runs frames until the queue has delivered something (or two seconds of wall time have passed).
void FramesUntilDelivered(Engine& engine, const Listener& listener) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Stops after the first frame that delivers anything, so a test expecting two callbacks also
  // requires both to come in that frame. On a timeout it returns quietly and leaves the caller's
  // check on the count to fail.
  while (listener.calls.empty() && std::chrono::steady_clock::now() < until) {
    engine.Frame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Waits (wall time, at most two seconds) until the worker has posted its results to the queue.
void WaitUntilPosted(const Engine& engine, size_t count) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (const_cast<Engine&>(engine).GetMainThreadQueue().Pending() < count && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

InstallAttributionSettings Quick() {
  InstallAttributionSettings s;
  s.deliveryDelaySeconds = 0.01;
  return s;
}

}  // namespace

TEST(InstallAttribution, ConversionCallbacksArriveOnTheMainThreadThroughTheQueue) {
  Engine engine;
  InstallAttributionSettings settings = Quick();
  settings.appOpen = true;
  InstallAttribution sdk(
      engine.GetMainThreadQueue(), {}, [] { return std::string("1234567890abcdef"); }, [] { return 1798761600.0; },
      settings);
  Listener listener;
  sdk.Init("key", "", &listener);
  sdk.Start();
  EXPECT_TRUE(listener.calls.empty()) << "nothing is delivered inside Start";
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(listener.calls.empty()) << "nothing is delivered outside a frame";
  FramesUntilDelivered(engine, listener);
  ASSERT_EQ(listener.calls.size(), 2u);
  for (const auto& id : listener.threads) EXPECT_EQ(id, std::this_thread::get_id());
  const auto map = sdk.ConversionDataToMap(listener.calls[0].substr(std::string("success ").size()));
  EXPECT_EQ(map.at("af_status"), "Organic");
  EXPECT_EQ(map.at("install_time"), "2027-01-01 00:00:00");
  EXPECT_EQ(map.at("is_first_launch"), "true");
  EXPECT_EQ(map.at("device_id"), "1234567890abcdef");
  EXPECT_EQ(listener.calls[1].rfind("appOpen {", 0), 0u);
}

TEST(InstallAttribution, FailuresReachTheFailureCallbacks) {
  Engine engine;
  InstallAttributionSettings settings = Quick();
  settings.conversionFails = true;
  // Both settings are needed: appOpen asks for the second callback, and appOpenFails turns it into
  // the failure one.
  settings.appOpen = true;
  settings.appOpenFails = true;
  InstallAttribution sdk(engine.GetMainThreadQueue(), {}, {}, {}, settings);
  Listener listener;
  sdk.Init("key", "", &listener);
  sdk.Start();
  FramesUntilDelivered(engine, listener);
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls[0].rfind("fail ", 0), 0u);
  EXPECT_EQ(listener.calls[1].rfind("appOpenFail ", 0), 0u);
}

TEST(InstallAttribution, AReceiverThatIsGoneOrAnSdkDestroyedEarlyGetsNothing) {
  Engine engine;
  Listener listener;
  {
    InstallAttribution sdk(engine.GetMainThreadQueue(), {}, {}, {}, Quick());
    // Its lifetime stands for the receiver's. The SDK must hold it weakly, or the reset below
    // would not end it.
    auto guard = std::make_shared<const bool>(true);
    sdk.Init("key", "", &listener, guard);
    sdk.Start();
    WaitUntilPosted(engine, 1);
    ASSERT_EQ(engine.GetMainThreadQueue().Pending(), 1u);
    // Dropped after the result was posted, so the check has to happen at delivery, not when the
    // worker posts.
    guard.reset();
    engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(listener.calls.empty());
  }
  {
    InstallAttributionSettings slow;
    slow.deliveryDelaySeconds = 30.0;
    InstallAttribution sdk(engine.GetMainThreadQueue(), {}, {}, {}, slow);
    sdk.Init("key", "", &listener);
    sdk.Start();
    // Destroyed while its worker waits: the worker stops at once and nothing is posted.
  }
  // The frame in the first block emptied the queue, so anything pending now would come from the
  // destroyed SDK.
  EXPECT_EQ(engine.GetMainThreadQueue().Pending(), 0u);
  {
    InstallAttribution sdk(engine.GetMainThreadQueue(), {}, {}, {}, Quick());
    sdk.Init("key", "", &listener);
    sdk.Start();
    // Makes sure that the call is in the queue before the SDK goes. It outlives the SDK there, and
    // must notice that when the next frame runs it.
    WaitUntilPosted(engine, 1);
  }
  engine.Frame(1.0 / 60.0);  // posted, but the SDK is gone
  EXPECT_TRUE(listener.calls.empty());
}

TEST(InstallAttribution, TheDeviceIdIsMadeOnceAndKeptInTheDataDirectory) {
  TempDir dir;
  const auto file = dir / "device-id";
  Engine engine;
  int made = 0;
  // Gives a different id on the second call, so an id made anew cannot pass for the one kept.
  auto newId = [&made] {
    ++made;
    return std::string(made == 1 ? "0123456789abcdef0123456789abcdef" : "fedcba9876543210fedcba9876543210");
  };
  std::string first;
  {
    InstallAttribution sdk(engine.GetMainThreadQueue(), file, newId, {});
    first = sdk.GetDeviceId();
    EXPECT_EQ(sdk.GetDeviceId(), first);
  }
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  InstallAttribution again(engine.GetMainThreadQueue(), file, newId, {});
  // A new object on the same file reads the stored id, and made stays at 1.
  EXPECT_EQ(again.GetDeviceId(), first);
  EXPECT_EQ(made, 1);

  // Spaces and an exclamation mark do not form an id. The file is there but unusable, so a second
  // id is made, with one warning.
  std::ofstream(file, std::ios::trunc) << "not an id!\n";
  LogCapture log;
  InstallAttribution replaced(engine.GetMainThreadQueue(), file, newId, {});
  EXPECT_EQ(replaced.GetDeviceId(), "fedcba9876543210fedcba9876543210");
  EXPECT_EQ(log.CountAtLeast(LogLevel::Warn), 1);
}

TEST(InstallAttribution, TheDeviceIdFileIsNeverALinksTargetNorMoreThanALine) {
  // Whatever sits at the name, the game ends with its own regular file holding a fresh id, and reads
  // or writes nothing else. Before the fix a link's target was read and overwritten, and /dev/zero was
  // read until memory ran out.
  const std::string storedId = "0123456789abcdef0123456789abcdef";
  const std::string freshId = "fedcba9876543210fedcba9876543210";
  struct Case {
    const char* name;
    void (*plant)(const std::filesystem::path& file, const std::filesystem::path& victim);
  } cases[] = {
      {"a link to another file",
       [](const auto& file, const auto& victim) { std::filesystem::create_symlink(victim, file); }},
      {"a link to /dev/zero",
       [](const auto& file, const auto&) { std::filesystem::create_symlink("/dev/zero", file); }},
      {"a pipe", [](const auto& file, const auto&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a 4 MB file without a line end",
       [](const auto& file, const auto&) { std::ofstream(file, std::ios::binary) << std::string(4 << 20, 'a'); }},
  };
  for (const bool victimHoldsAnId : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (victimHoldsAnId ? ", the target holding an id" : ""));
      TempDir dir;
      const auto file = dir / "device-id";
      const auto victim = dir / "victim";
      const std::string victimText = victimHoldsAnId ? storedId + "\n" : std::string("someone's file\n");
      std::ofstream(victim) << victimText;
      c.plant(file, victim);
      Engine engine;
      InstallAttribution sdk(engine.GetMainThreadQueue(), file, [&] { return freshId; }, {});
      EXPECT_EQ(sdk.GetDeviceId(), freshId);
      std::ifstream in(victim);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), victimText);
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
      std::ifstream kept(file);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), freshId + "\n");
      InstallAttribution again(engine.GetMainThreadQueue(), file, [] { return std::string("not called"); }, {});
      EXPECT_EQ(again.GetDeviceId(), freshId) << "the fresh id is kept";
    }
  }
}

TEST(InstallAttribution, MalformedConversionTextGivesAnEmptyMapAndAWarning) {
  Engine engine;
  InstallAttribution sdk(engine.GetMainThreadQueue(), {}, {}, {});
  for (const char* text : {"", "not json", "[1,2]", "{\"a\":", "\"text\""}) {
    SCOPED_TRACE(text);
    LogCapture log;
    EXPECT_TRUE(sdk.ConversionDataToMap(text).empty());
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warn), 1);
  }
  const auto map = sdk.ConversionDataToMap(R"({"s":"x","n":3,"b":false,"z":null,"o":{"k":1}})");
  EXPECT_EQ(map, (std::map<std::string, std::string>{
                     {"s", "x"}, {"n", "3"}, {"b", "false"}, {"z", ""}, {"o", R"({"k":1})"}}));
}

TEST(InstallAttribution, StartBeforeInitStartsNothing) {
  Engine engine;
  InstallAttribution sdk(engine.GetMainThreadQueue(), {}, {}, {}, Quick());
  LogCapture log;
  sdk.Start();
  // With no listener set, Start gives one warning and returns, and the SDK does not count as
  // started.
  EXPECT_FALSE(sdk.IsStarted());
  EXPECT_EQ(log.CountAtLeast(LogLevel::Warn), 1);
}
