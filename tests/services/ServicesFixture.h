#pragma once
// An engine with the SDK stand-ins installed (event sink in memory) and a recording screen controller,
// for the ad manager, analytics and attribution tests.
#include "match/IScreens.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/EventSink.h"
#include "platform/sdk/UserAcquisition.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace emberfrost::testing {

// Records the ad spinner's state and, at each change, how many events the sink held.
class SpinnerScreens : public IScreens {
 public:
  explicit SpinnerScreens(const platform::EventSink* sink = nullptr) : sink_(sink) {}
  void Initialize(const GameData&, bool, bool) override {}
  void SetForBonusLevel() override {}
  void SetForTutorial(const LevelRules&) override {}
  void SetLevel(int) override {}
  void SetTimer(TimerHelper&) override {}
  void SetGold(int) override {}
  void SetCandleText(int, int) override {}
  void ShowGamePanel() override {}
  void HideTutorial() override {}
  void ShowCountdownPanel() override {}
  void HideCountdownPanel() override {}
  void ShowBoostEnabled() override {}
  void UpdateAdSpinner(bool show) override {
    spinner = show;
    calls.push_back(show);
    if (sink_) rowsAtCall.push_back(sink_->Rows().size());
  }
  bool spinner = false;
  std::vector<bool> calls;
  std::vector<size_t> rowsAtCall;

 private:
  const platform::EventSink* sink_;
};

struct SdkEngine {
  static constexpr double kFrame = 1.0 / 60.0;

  platform::Engine engine;
  platform::EventSink* sink = nullptr;
  platform::AnalyticsSdk* analytics = nullptr;
  platform::UserAcquisition* ua = nullptr;
  platform::AdNetwork* ads = nullptr;

  explicit SdkEngine(platform::AdNetworkSettings settings = DefaultAdSettings()) {
    sink = &engine.AddService(platform::EventSink::InMemory([this] { return engine.UtcNow(); }));
    analytics = &engine.AddService(
        std::make_unique<platform::AnalyticsSdk>(*sink, [this] { return engine.GetRandom().HexId(); }));
    ua = &engine.AddService(std::make_unique<platform::UserAcquisition>(*sink));
    ua->Initialize("");
    ads = &engine.AddService(std::make_unique<platform::AdNetwork>(engine, settings));
    engine.AddServiceAs<platform::IAdMediation>(*ads);
    engine.AddSystem(ads);
  }

  // Ads that load at once and are closed by nobody: the tests drive the events.
  static platform::AdNetworkSettings DefaultAdSettings() {
    platform::AdNetworkSettings s;
    s.loadSeconds = 0.0f;
    s.viewer = platform::AdViewer::Player;
    return s;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  // Frames until `seconds` of real time have passed.
  void RealSeconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

  // The sink's rows as (sdk, kind, fields) objects.
  std::vector<nlohmann::json> Rows(const std::string& sdk = "", const std::string& kind = "") const {
    std::vector<nlohmann::json> out;
    for (const platform::EventRow& row : sink->Rows()) {
      if (!sdk.empty() && row.sdk != sdk) continue;
      if (!kind.empty() && row.kind != kind) continue;
      out.push_back(nlohmann::json::parse(row.fields));
    }
    return out;
  }
};

}  // namespace emberfrost::testing
