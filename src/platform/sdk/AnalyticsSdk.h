#pragma once
// The local stand-in of the analytics SDK (IAnalyticsSdk), no network: initialisation, sessions,
// progression and design events, each written to the event sink (sdk "analytics"). Main thread only.
#include "platform/sdk/IAnalyticsSdk.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class EventSink;

class AnalyticsSdk final : public IAnalyticsSdk {
 public:
  // `newSessionId` gives a fresh session id, one of its own for every run.
  AnalyticsSdk(EventSink& sink, std::function<std::string()> newSessionId);

  void Initialize() override;
  // A new session: its id becomes the session of every following row of the sink.
  void StartSession() override;
  bool IsInitialized() const override { return initialized_; }
  const std::string& SessionId() const { return session_; }

  void AddProgressionEvent(ProgressionStatus status, std::string_view progression01) override;
  void AddProgressionEvent(ProgressionStatus status, std::string_view progression01, std::string_view progression02,
                           std::string_view progression03) override;
  void AddDesignEvent(std::string_view eventId) override;
  void AddDesignEvent(std::string_view eventId, float value) override;

 private:
  void WarnIfNotReady(std::string_view what);

  EventSink& sink_;
  std::function<std::string()> newSessionId_;
  std::string session_;
  bool initialized_ = false;
  bool warnedNotReady_ = false;
};

}  // namespace platform
