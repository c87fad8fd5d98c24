// Profile store costs: one durable write (a committed, fsynced transaction), one read, and opening a
// profile of a few hundred values (validation and load at start-up).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Log.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer.
    std::string pattern = (fs::temp_directory_path() / "emberfrost-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    // With an error code, remove_all reports a failed removal through it rather than by a
    // filesystem exception, which must not leave a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path File() const { return path_ / platform::PrefsStore::kFileName; }

 private:
  fs::path path_;
};

void BM_PrefsSetInt(benchmark::State& state) {
  platform::SetLogLevel(platform::LogLevel::Warn);
  // Declared before the store, so the store is destroyed first and the directory is removed after
  // it.
  TempDir dir;
  platform::PrefsStore::OpenReport report;
  auto store = platform::PrefsStore::Open(dir.File(), report);
  int32_t value = 0;
  // The value grows each time, so no write repeats the one already stored.
  for (auto _ : state) store->SetInt("Coin", ++value);
  // A store held in memory would time no disk work, so such a run is reported as an error instead
  // of a result.
  if (!store->IsPersistent()) state.SkipWithError("the store fell back to memory");
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetInt(benchmark::State& state) {
  auto store = platform::PrefsStore::InMemory();
  // Key 117 is among these 200, so the timed read finds a value and does not use the default.
  for (int i = 0; i < 200; ++i) store->SetInt("PurchasedSkin_" + std::to_string(i), i);
  int64_t sum = 0;
  for (auto _ : state) sum += store->GetInt("PurchasedSkin_117", 0);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PrefsGetInt);

void BM_PrefsOpen(benchmark::State& state) {
  platform::SetLogLevel(platform::LogLevel::Warn);
  TempDir dir;
  {
    // The inner scope destroys this filling store before the first timed open.
    platform::PrefsStore::OpenReport report;
    auto store = platform::PrefsStore::Open(dir.File(), report);
    for (int i = 0; i < state.range(0); ++i) store->SetInt("PurchasedSkin_" + std::to_string(i), i);
  }
  for (auto _ : state) {
    // The store dies at the end of each pass, so closing it is timed as well.
    platform::PrefsStore::OpenReport report;
    auto store = platform::PrefsStore::Open(dir.File(), report);
    benchmark::DoNotOptimize(store->GetInt("PurchasedSkin_0", 0));
  }
}
BENCHMARK(BM_PrefsOpen)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
