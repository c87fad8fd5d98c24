#pragma once
// The analytics SDK (local stand-in, no network): initialisation, sessions, progression and design
// events, each written to the event sink (sdk "analytics").
//
// Like the outside SDK it stands in for, it is reached process-wide: the instance that exists is
// Installed() (the most recently constructed one; none once it is destroyed). Main thread only.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class EventSink;

// The SDK's own numbering of a progression's status.
enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
const char* ProgressionStatusName(ProgressionStatus status);  // "undefined", "start", "complete", "fail"

class AnalyticsSdk {
 public:
  // `newSessionId` gives a fresh session id, one of its own for every run.
  AnalyticsSdk(EventSink& sink, std::function<std::string()> newSessionId);
  ~AnalyticsSdk();
  AnalyticsSdk(const AnalyticsSdk&) = delete;
  AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

  static AnalyticsSdk* Installed();

  void Initialize();
  // A new session: its id becomes the session of every following row of the sink.
  void StartSession();
  bool IsInitialized() const { return initialized_; }
  const std::string& SessionId() const { return session_; }

  void AddProgressionEvent(ProgressionStatus status, std::string_view progression01);
  void AddProgressionEvent(ProgressionStatus status, std::string_view progression01, std::string_view progression02,
                           std::string_view progression03);
  void AddDesignEvent(std::string_view eventId);
  void AddDesignEvent(std::string_view eventId, float value);

 private:
  void WarnIfNotReady(std::string_view what);

  EventSink& sink_;
  std::function<std::string()> newSessionId_;
  std::string session_;
  bool initialized_ = false;
  bool warnedNotReady_ = false;
};

}  // namespace platform
