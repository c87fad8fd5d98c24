#pragma once
// The analytics SDK as the game sees it: initialisation, sessions, progression and design events.
//
// Like the outside SDK it stands for, it is reached process-wide: Installed() is the implementation
// chosen at start-up (the most recently constructed one; none once it is destroyed). The local stand-in
// is AnalyticsSdk. An adapter of a real SDK forwards each call on the main thread and keeps
// IsInitialized() false until its Initialize has run.
#include <string_view>

namespace platform {

// The SDK's own numbering of a progression's status.
enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
const char* ProgressionStatusName(ProgressionStatus status);  // "undefined", "start", "complete", "fail"

class IAnalyticsSdk {
 public:
  IAnalyticsSdk();
  virtual ~IAnalyticsSdk();
  IAnalyticsSdk(const IAnalyticsSdk&) = delete;
  IAnalyticsSdk& operator=(const IAnalyticsSdk&) = delete;

  static IAnalyticsSdk* Installed();

  virtual void Initialize() = 0;
  virtual void StartSession() = 0;
  virtual bool IsInitialized() const = 0;
  virtual void AddProgressionEvent(ProgressionStatus status, std::string_view progression01) = 0;
  virtual void AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                   std::string_view progression02, std::string_view progression03) = 0;
  virtual void AddDesignEvent(std::string_view eventId) = 0;
  virtual void AddDesignEvent(std::string_view eventId, float value) = 0;
};

}  // namespace platform
