#pragma once
// What the match controller needs of the analytics facade (AnalyticsManager, long-lived).
#include <string>

namespace emberfrost {

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  // param1: the side ("ICE"/"FIRE"); param2: the lose reason ("Frozen"/"Timeout"/"AllLit") or "".
  virtual void TrackLevelStart(int level, const std::string& param1, const std::string& param2) = 0;
  virtual void TrackLevelComplete(int level, const std::string& param1, const std::string& param2) = 0;
  virtual void TrackLevelFail(int level, const std::string& param1, const std::string& param2) = 0;
};

}  // namespace emberfrost
