// The cost of reporting: one analytics report (design event to the analytics SDK and its
// user-acquisition event) into an events file on disk, as it happens on the main thread during play;
// and the ad manager's per-frame wait with nothing available.
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/EventSink.h"
#include "platform/sdk/UserAcquisition.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

std::filesystem::path TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "emberfrost-bench-XXXXXX").string();
  // mkdtemp replaces the six X characters inside the string itself, so pattern holds the real
  // folder name afterwards. A failure ends the program, since there would be nowhere to write the
  // events file.
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

void BM_RewardedClickReportToDisk(benchmark::State& state) {
  const std::filesystem::path dir = TempDir();
  {
    platform::Engine engine;
    auto& sink = engine.AddService(platform::EventSink::Open(dir / "events.db", [&engine] { return engine.UtcNow(); }));
    engine.AddService(std::make_unique<platform::AnalyticsSdk>(sink, [&engine] { return engine.GetRandom().HexId(); }));
    engine.AddService(std::make_unique<platform::UserAcquisition>(sink)).Initialize("");
    engine.CreateObject("Services").AddComponent<emberfrost::Ostrel::Tracking::AnalyticsManager>();
    for (auto _ : state) emberfrost::Ostrel::Tracking::AnalyticsManager::TrackRewardedClick(engine, "SkipLevel");
    state.SetItemsProcessed(state.iterations());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RewardedClickReportToDisk)->Unit(benchmark::kMicrosecond);

void BM_AdWaitFrame(benchmark::State& state) {
  platform::Engine engine;
  platform::AdNetworkSettings settings;
  settings.fill = false;
  settings.reportNoFill = false;
  auto& ads = engine.AddService(std::make_unique<platform::AdNetwork>(engine, settings));
  engine.AddServiceAs<platform::IAdMediation>(ads);
  engine.AddSystem(&ads);
  platform::GameObject& services = engine.CreateObject("Services");
  services.AddComponent<emberfrost::Ostrel::Tracking::AnalyticsManager>();
  auto& manager = services.AddComponent<emberfrost::AdsManager>();
  // At 1/60 s per frame, 1e9 seconds is about 6e10 frames, so the time limit does not end the wait
  // while it is being measured.
  manager._timeoutSecondsRewardedVideo = 1e9f;
  engine.Frame(1.0 / 60.0);
  // The request is made once, outside the timing, so that the loop measures only frames spent
  // waiting for it.
  manager.ShowRewarded("BonusGold", nullptr);
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  // The engine was given a plain pointer to the network, which is taken back here while both
  // objects still exist.
  engine.RemoveSystem(&ads);
}
BENCHMARK(BM_AdWaitFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
