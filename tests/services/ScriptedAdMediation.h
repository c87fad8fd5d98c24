#pragma once
// A second ad-mediation SDK behind the game's seam: it answers every show with the events its test lists,
// in that order, one frame later (as a real SDK answers from its own threads, never inside the call), and
// keeps a journal of the operations the game called.
#include "platform/runtime/Engine.h"
#include "platform/sdk/IAdMediation.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace emberfrost::testing {

class ScriptedAdMediation : public platform::IAdMediation, public platform::EngineSystem {
 public:
  // What the next show answers: event names of onRewardedVideoAd... / onInterstitialAd... without the
  // prefix ("opened", "started", "rewarded", "ended", "closed", "showFailed", "clicked"; for
  // interstitials "opened", "showSucceeded", "showFailed", "clicked", "closed").
  std::vector<std::string> rewardedScript;
  std::vector<std::string> interstitialScript;
  bool rewardedAvailable = true;
  bool interstitialReady = true;

  std::vector<std::string> journal;  // the operations called, with their arguments
  std::string appKey;

  void Init(std::string_view key, const std::vector<platform::AdUnit>& units) override {
    appKey = std::string(key);
    std::string names;
    for (platform::AdUnit unit : units) names += (names.empty() ? "" : ",") + std::string(platform::AdUnitName(unit));
    journal.push_back("Init " + names);
  }
  void ValidateIntegration() override { journal.push_back("ValidateIntegration"); }
  void LoadInterstitial() override { journal.push_back("LoadInterstitial"); }
  bool IsInterstitialReady() const override { return interstitialReady; }
  void ShowInterstitial() override {
    journal.push_back("ShowInterstitial");
    for (const std::string& name : interstitialScript) pending_.push_back(InterstitialEvent(name));
  }
  bool IsRewardedVideoAvailable() const override { return rewardedAvailable; }
  void ShowRewardedVideo() override {
    journal.push_back("ShowRewardedVideo");
    for (const std::string& name : rewardedScript) pending_.push_back(RewardedEvent(name));
  }
  void LoadBanner(std::string_view size, platform::BannerPosition position) override {
    journal.push_back("LoadBanner " + std::string(size) +
                      (position == platform::BannerPosition::Bottom ? " bottom" : " top"));
  }
  void HideBanner() override { journal.push_back("HideBanner"); }
  void DestroyBanner() override { journal.push_back("DestroyBanner"); }
  void OnApplicationPause(bool paused) override { journal.push_back(paused ? "Pause" : "Resume"); }

  // The answers of this frame's shows arrive in the next frame.
  void OnFrameUpdate(float) override {
    std::deque<std::function<void()>> now;
    now.swap(pending_);
    for (auto& raise : now) raise();
  }

 private:
  std::function<void()> RewardedEvent(const std::string& name) {
    const std::map<std::string, std::function<void()>> events = {
        {"opened", [this] { onRewardedVideoAdOpened.Raise(); }},
        {"started", [this] { onRewardedVideoAdStarted.Raise(); }},
        {"rewarded",
         [this] {
           onRewardedVideoAdRewarded.Raise(platform::AdPlacement{"Gold", 1});
         }},
        {"ended", [this] { onRewardedVideoAdEnded.Raise(); }},
        {"closed", [this] { onRewardedVideoAdClosed.Raise(); }},
        {"showFailed",
         [this] {
           onRewardedVideoAdShowFailed.Raise(platform::AdError{509, "scripted failure"});
         }},
        {"clicked",
         [this] {
           onRewardedVideoAdClicked.Raise(platform::AdPlacement{"Gold", 1});
         }},
    };
    return events.at(name);
  }
  std::function<void()> InterstitialEvent(const std::string& name) {
    const std::map<std::string, std::function<void()>> events = {
        {"opened", [this] { onInterstitialAdOpened.Raise(); }},
        {"showSucceeded", [this] { onInterstitialAdShowSucceeded.Raise(); }},
        {"showFailed",
         [this] {
           onInterstitialAdShowFailed.Raise(platform::AdError{509, "scripted failure"});
         }},
        {"clicked", [this] { onInterstitialAdClicked.Raise(); }},
        {"closed", [this] { onInterstitialAdClosed.Raise(); }},
    };
    return events.at(name);
  }

  std::deque<std::function<void()>> pending_;
};

}  // namespace emberfrost::testing
