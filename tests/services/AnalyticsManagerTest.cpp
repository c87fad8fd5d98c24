// The analytics facade: what each report sends to the analytics and user-acquisition SDKs, read back
// from the local event sink.
#include "services/AnalyticsManager.h"

#include "platform/runtime/Log.h"
#include "services/ServicesFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace emberfrost;
using emberfrost::Ostrel::Tracking::AnalyticsManager;
using emberfrost::Ostrel::Tracking::ProgressEvent;
using emberfrost::testing::SdkEngine;
using nlohmann::json;

namespace {

// An engine with the local SDKs and, unless the test asks for none, a live analytics facade. The
// reports are static calls, so the tests need the facade to exist but seldom touch it.
struct AnalyticsRun : SdkEngine {
  AnalyticsManager* facade = nullptr;
  explicit AnalyticsRun(bool withFacade = true) {
    if (withFacade) facade = &engine.CreateObject("Services").AddComponent<AnalyticsManager>();
  }
  // The rows written by `report`, per SDK.
  std::pair<std::vector<json>, std::vector<json>> RowsOf(const std::function<void()>& report) {
    // Counts the rows already there, such as those of the session start, so that only what the
    // report adds is returned. This relies on the sink appending rows in order.
    const size_t analyticsBefore = Rows("analytics").size();
    const size_t uaBefore = Rows("user-acquisition").size();
    report();
    std::vector<json> analytics = Rows("analytics");
    std::vector<json> ua = Rows("user-acquisition");
    analytics.erase(analytics.begin(), analytics.begin() + static_cast<long>(analyticsBefore));
    ua.erase(ua.begin(), ua.begin() + static_cast<long>(uaBefore));
    return {analytics, ua};
  }
};

// The row of a progress report without further parts. The codes are 1 for start, 2 for complete, 3
// for fail and 0 for undefined.
json Progression(const char* status, int code, const char* name) {
  return {{"status", status}, {"statusCode", code}, {"progression01", name}};
}
// The second and third parts come as a pair. An empty third part stays in the row as an empty
// string, which is not equal to a missing key when the rows are compared.
json Progression(const char* status, int code, const char* name, const char* part2, const char* part3) {
  json p = Progression(status, code, name);
  p["progression02"] = part2;
  p["progression03"] = part3;
  return p;
}
json Design(const char* id) { return {{"eventId", id}}; }
json Design(const char* id, double value) { return {{"eventId", id}, {"value", value}}; }
// Rows for this SDK have all three dimensions, with an empty string for an unused one.
json Ua(const char* name, const char* d1, const char* d2, const char* d3) {
  return {{"name", name}, {"dimension1", d1}, {"dimension2", d2}, {"dimension3", d3}};
}

}  // namespace

TEST(AnalyticsManager, CreatingTheFacadeInitialisesTheSdkAndStartsASession) {
  AnalyticsRun run;
  EXPECT_TRUE(AnalyticsManager::IsInitialized(run.engine));
  EXPECT_TRUE(run.analytics->IsInitialized());
  std::vector<platform::EventRow> rows = run.sink->Rows();
  std::erase_if(rows, [](const platform::EventRow& row) { return row.sdk != "analytics"; });
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].kind, "initialize");
  EXPECT_EQ(rows[1].kind, "session_start");
  EXPECT_EQ(rows[1].session, run.analytics->SessionId());
  EXPECT_EQ(rows[1].session.size(), 32u);
  AnalyticsManager::TrackOpenShop(run.engine);
  EXPECT_EQ(run.sink->Rows().back().session, run.analytics->SessionId()) << "reports belong to the session";
}

TEST(AnalyticsManager, EachReportSendsItsEventsToBothSdks) {
  struct Case {
    const char* what;
    std::function<void(const platform::Engine&)> report;
    std::vector<json> analytics;
    std::vector<json> ua;
  };
  const std::vector<Case> cases = {
      {"level start, fire side",
       [](const platform::Engine& e) { AnalyticsManager::TrackLevelStart(e, 3, "FIRE", ""); },
       {Progression("start", 1, "Level_3", "FIRE", "")},
       {Ua("Level_3", "start", "FIRE", "")}},
      {"level fail with an empty first part drops the reason",
       [](const platform::Engine& e) { AnalyticsManager::TrackLevelFail(e, 1, "", "Timeout"); },
       {Progression("fail", 3, "Level_1")},
       {Ua("Level_1", "fail", "", "")}},
      {"level fail with side and reason",
       [](const platform::Engine& e) { AnalyticsManager::TrackLevelFail(e, 12, "ICE", "AllLit"); },
       {Progression("fail", 3, "Level_12", "ICE", "AllLit")},
       {Ua("Level_12", "fail", "ICE", "AllLit")}},
      {"level complete",
       [](const platform::Engine& e) { AnalyticsManager::TrackLevelComplete(e, 7, "ICE", ""); },
       {Progression("complete", 2, "Level_7", "ICE", "")},
       {Ua("Level_7", "complete", "ICE", "")}},
      {"unknown progress",
       [](const platform::Engine& e) { AnalyticsManager::TrackProgress(e, ProgressEvent::Unknown, 2, "FIRE", ""); },
       {Progression("undefined", 0, "Level_2", "FIRE", "")},
       {Ua("Level_2", "", "FIRE", "")}},
      {"a value outside the enumeration",
       [](const platform::Engine& e) { AnalyticsManager::TrackProgress(e, static_cast<ProgressEvent>(9), 4, "", ""); },
       {Progression("undefined", 0, "Level_4")},
       {Ua("Level_4", "", "", "")}},
      {"rewarded click",
       [](const platform::Engine& e) { AnalyticsManager::TrackRewardedClick(e, "SkipLevel"); },
       {Design("RewardedClick:SkipLevel")},
       {Ua("SkipLevel", "", "", "")}},
      {"open shop",
       [](const platform::Engine& e) { AnalyticsManager::TrackOpenShop(e); },
       {Design("Shop:Open")},
       {Ua("Open", "", "", "")}},
      {"show shop",
       [](const platform::Engine& e) { AnalyticsManager::TrackShowShop(e); },
       {Design("Shop:Show")},
       {Ua("Show", "", "", "")}},
      {"no parameters",
       [](const platform::Engine& e) { AnalyticsManager::TrackEvent(e, "Shop", {}); },
       {Design("Shop")},
       {}},
      {"two parameters",
       [](const platform::Engine& e) {
         AnalyticsManager::TrackEvent(e, "A", {"b", "c"});
       },
       {Design("A:b:c")},
       {Ua("b", "c", "", "")}},
      {"three parameters",
       [](const platform::Engine& e) {
         AnalyticsManager::TrackEvent(e, "A", {"b", "c", "d"});
       },
       {Design("A:b:c:d")},
       {}},
      {"five parameters",
       [](const platform::Engine& e) {
         AnalyticsManager::TrackEvent(e, "A", {"1", "2", "3", "4", "5"});
       },
       {Design("A:1:2:3:4:5")},
       {}},
      {"valued, one parameter",
       [](const platform::Engine& e) { AnalyticsManager::TrackEvent(e, "Gold", 1.5f, {"x"}); },
       {Design("Gold:x", 1.5)},
       {Ua("x", "1.5", "", "")}},
      {"valued, two parameters",
       [](const platform::Engine& e) {
         AnalyticsManager::TrackEvent(e, "Gold", 3.0f, {"x", "y"});
       },
       {Design("Gold:x:y", 3.0)},
       {Ua("x", "y", "3", "")}},
      {"valued, three parameters",
       [](const platform::Engine& e) {
         AnalyticsManager::TrackEvent(e, "Gold", 2.0f, {"x", "y", "z"});
       },
       {Design("Gold:x:y:z", 2.0)},
       {}},
      {"valued, none",
       [](const platform::Engine& e) { AnalyticsManager::TrackEvent(e, "Gold", 0.25f, {}); },
       {Design("Gold", 0.25)},
       {}},
  };
  AnalyticsRun run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::LogCapture log;
    const auto [analytics, ua] = run.RowsOf([&] { c.report(run.engine); });
    EXPECT_EQ(analytics, c.analytics);
    EXPECT_EQ(ua, c.ua);
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0);
  }
}

TEST(AnalyticsManager, WithoutALiveFacadeAReportLogsTheErrorAndIsSentAllTheSame) {
  AnalyticsRun run(/*withFacade=*/false);
  EXPECT_FALSE(AnalyticsManager::IsInitialized(run.engine));
  {
    platform::LogCapture log;
    const auto [analytics, ua] = run.RowsOf([&] { AnalyticsManager::TrackLevelStart(run.engine, 5, "ICE", ""); });
    EXPECT_EQ(analytics, std::vector<json>{Progression("start", 1, "Level_5", "ICE", "")});
    EXPECT_EQ(ua, std::vector<json>{Ua("Level_5", "start", "ICE", "")});
    ASSERT_EQ(log.CountAtLeast(platform::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Ostrel Analytics not Initialized."));
  }
  // A facade that existed and is gone counts as none.
  platform::GameObject& object = run.engine.CreateObject("Services");
  object.AddComponent<AnalyticsManager>();
  EXPECT_TRUE(AnalyticsManager::IsInitialized(run.engine));
  run.engine.Destroy(object);
  run.Frames(1);
  EXPECT_FALSE(AnalyticsManager::IsInitialized(run.engine));
  platform::LogCapture log;
  const auto [analytics, ua] = run.RowsOf([&] { AnalyticsManager::TrackRewardedClick(run.engine, "BonusGold"); });
  EXPECT_EQ(analytics, std::vector<json>{Design("RewardedClick:BonusGold")});
  EXPECT_EQ(log.Count("Ostrel Analytics not Initialized."), 1);
}

// The facade is its engine's: another engine's, made or gone, says nothing of it.
TEST(AnalyticsManager, EachEngineReportsThroughItsOwnFacade) {
  AnalyticsRun first;
  {
    platform::Engine without;
    EXPECT_FALSE(AnalyticsManager::IsInitialized(without));
    platform::LogCapture log;
    AnalyticsManager::TrackRewardedClick(without, "SkipLevel");
    EXPECT_EQ(log.Count("Ostrel Analytics not Initialized."), 1);
  }
  {
    AnalyticsRun later;  // made after the first one's and gone before it
    EXPECT_TRUE(AnalyticsManager::IsInitialized(later.engine));
    EXPECT_TRUE(AnalyticsManager::IsInitialized(first.engine));
  }
  EXPECT_TRUE(AnalyticsManager::IsInitialized(first.engine));
  platform::LogCapture log;
  AnalyticsManager::TrackOpenShop(first.engine);
  EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0);
}

TEST(AnalyticsManager, TheMatchControllersViewForwardsToTheFacade) {
  AnalyticsRun run;
  auto& reporter = run.facade->Object().AddComponent<AnalyticsReporter>();
  // Called through the interface, as a caller that knows only IAnalytics would do it.
  IAnalytics& view = reporter;
  const auto [analytics, ua] = run.RowsOf([&view] {
    view.TrackLevelStart(2, "ICE", "");
    view.TrackLevelFail(2, "ICE", "Frozen");
    view.TrackLevelComplete(3, "FIRE", "");
  });
  // The rows must be in the order of the calls and equal to those of the facade's own reports,
  // with side and reason in the same places.
  EXPECT_EQ(analytics, (std::vector<json>{Progression("start", 1, "Level_2", "ICE", ""),
                                          Progression("fail", 3, "Level_2", "ICE", "Frozen"),
                                          Progression("complete", 2, "Level_3", "FIRE", "")}));
  EXPECT_EQ(ua.size(), 3u);
}

TEST(AnalyticsManager, WithoutAnAnalyticsSdkTheFacadeIsNotInitialisedAndEveryReportSaysSo) {
  platform::Engine engine;
  ASSERT_EQ(platform::AnalyticsSdk::Installed(), nullptr);
  engine.CreateObject("Services").AddComponent<AnalyticsManager>();
  EXPECT_FALSE(AnalyticsManager::IsInitialized(engine));
  platform::LogCapture log;
  AnalyticsManager::TrackLevelStart(engine, 4, "FIRE", "");
  AnalyticsManager::TrackEvent(engine, "Gold", 2.0f, {"x"});
  EXPECT_EQ(log.Count("Ostrel Analytics not Initialized."), 2);
}

// The valued report writes its value in the device's number culture, for the user-acquisition SDK; the
// analytics SDK gets the number itself.
TEST(AnalyticsManager, TheValuedReportWritesItsValueInTheDevicesCulture) {
  AnalyticsRun run;
  struct Case {
    char separator;
    float value;
    const char* text;
  };
  for (const Case& c :
       {Case{',', 1.5f, "1,5"}, Case{'.', 1.5f, "1.5"}, Case{',', 3.0f, "3"}, Case{',', -0.25f, "-0,25"}}) {
    run.facade->culture.decimalSeparator = c.separator;
    const auto [analytics, ua] = run.RowsOf([&] { AnalyticsManager::TrackEvent(run.engine, "Gold", c.value, {"x"}); });
    EXPECT_EQ(analytics, std::vector<json>{Design("Gold:x", c.value)}) << c.text;
    EXPECT_EQ(ua, std::vector<json>{Ua("x", c.text, "", "")});
  }
}
