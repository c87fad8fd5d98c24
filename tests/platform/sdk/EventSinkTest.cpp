// The local event sink: rows kept in an owner-only SQLite file, read back whole or by tail, values
// stored verbatim, and bad files reported rather than fatal.
#include "platform/sdk/EventSink.h"

#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <fstream>

using namespace platform;
using platform::testing::TempDir;

namespace {
// The permission bits alone, without the file type. st starts zeroed, so for a missing file the
// result is 0 and the comparisons fail.
unsigned ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}
}  // namespace

TEST(EventSink, RowsAreKeptInAnOwnerOnlyFileAndReadBackInOrder) {
  TempDir dir;
  const auto file = dir / "data/events.db";
  double now = 100.0;
  {
    // The sink takes its row times from this clock. It reads now by reference, so changing the
    // variable dates the rows that follow.
    auto sink = EventSink::Open(file, [&now] { return now; });
    EXPECT_TRUE(sink->IsPersistent());
    // Written before SetSession, which is why the first row has an empty session.
    sink->Write("analytics", "initialize", {});
    sink->SetSession("abc");
    now = 101.5;
    sink->Write("analytics", "design", {{"eventId", std::string("Shop:Open")}, {"value", 2.5}, {"flag", true}});
    // Looked at while the sink is open, because SQLite normally removes the write-ahead log when
    // the last connection closes.
    EXPECT_EQ(ModeOf(dir / "data/events.db-wal"), 0600u) << "the write-ahead log is as private as the file";
  }
  EXPECT_EQ(ModeOf(file), 0600u);
  // Nothing here creates the data directory, so Open has to do it, with access for the owner
  // alone.
  EXPECT_EQ(ModeOf(dir / "data"), 0700u);
  std::vector<EventRow> rows;
  std::string error;
  ASSERT_TRUE(EventSink::ReadFile(file, std::nullopt, rows, error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].session, "");
  EXPECT_EQ(rows[0].fields, "{}");
  EXPECT_EQ(rows[1].session, "abc");
  EXPECT_DOUBLE_EQ(rows[1].time, 101.5);
  EXPECT_EQ(rows[1].sdk, "analytics");
  EXPECT_EQ(rows[1].kind, "design");
  // Fields keep the order in which they were written, and their types: text, number and boolean.
  EXPECT_EQ(rows[1].fields, R"({"eventId":"Shop:Open","value":2.5,"flag":true})");

  // A second run appends.
  auto again = EventSink::Open(file, [] { return 200.0; });
  again->Write("user-acquisition", "event", {{"name", std::string("Level_1")}});
  // Two rows from the first run and one from this.
  EXPECT_EQ(again->Rows().size(), 3u);
}

TEST(EventSink, TheTailKeepsTheLastRowsInOrder) {
  auto sink = EventSink::InMemory([] { return 0.0; });
  for (int i = 0; i < 5; ++i) sink->Write("analytics", "design", {{"i", static_cast<double>(i)}});
  // Picks the last two of five, 3 and 4, and still returns the older one first.
  const auto rows = sink->Rows(2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].fields, R"({"i":3.0})");
  EXPECT_EQ(rows[1].fields, R"({"i":4.0})");
  EXPECT_EQ(sink->Rows(0).size(), 0u);
  EXPECT_EQ(sink->Rows(50).size(), 5u);
}

TEST(EventSink, TheLogKeepsItsLastRowsDroppingTheOldestAndSaysSoOnce) {
  // In memory (where the rows go when the file cannot be written), at its own limit: before the fix
  // every row was kept, and a long run grew by each level's events.
  {
    LogCapture log;
    auto sink = EventSink::InMemory([] { return 0.0; });
    EXPECT_EQ(sink->MaxRows(), EventSink::kMaxMemoryRows);
    const int64_t written = EventSink::kMaxMemoryRows + 300;
    for (int64_t i = 0; i < written; ++i) sink->Write("analytics", "design", {{"i", static_cast<double>(i)}});
    const auto rows = sink->Rows();
    ASSERT_EQ(static_cast<int64_t>(rows.size()), EventSink::kMaxMemoryRows);
    EXPECT_EQ(rows.front().fields, R"({"i":300.0})");
    EXPECT_EQ(rows.back().fields, "{\"i\":" + std::to_string(written - 1) + ".0}");
    EXPECT_EQ(log.Count("keeps its last 5000 events"), 1);
  }
  // A file, with a small limit, over two runs: the rows on disk are the last ones.
  TempDir dir;
  const auto file = dir / "events.db";
  LogCapture log;
  for (int run = 0; run < 2; ++run) {
    auto sink = EventSink::Open(file, [] { return 0.0; });
    ASSERT_TRUE(sink->IsPersistent());
    EXPECT_EQ(sink->MaxRows(), EventSink::kMaxFileRows);
    sink->SetMaxRows(20);
    for (int i = 0; i < 25; ++i) sink->Write("analytics", "design", {{"i", static_cast<double>(run * 25 + i)}});
  }
  std::vector<EventRow> rows;
  std::string error;
  ASSERT_TRUE(EventSink::ReadFile(file, std::nullopt, rows, error)) << error;
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows.front().fields, R"({"i":30.0})");
  EXPECT_EQ(rows.back().fields, R"({"i":49.0})");
  EXPECT_EQ(log.Count("keeps its last 20 events"), 2) << "once a run";
}

TEST(EventSink, ValuesAreStoredVerbatimWhateverTheyHold) {
  auto sink = EventSink::InMemory([] { return 0.0; });
  // The quote would end a string in a statement pasted together from text. Reading the same value
  // back shows that it was stored as data.
  const std::string hostile = "x'); DROP TABLE events; --";
  sink->SetSession(hostile);
  sink->Write(hostile, hostile, {{hostile, hostile}});
  const auto rows = sink->Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].session, hostile);
  EXPECT_EQ(rows[0].sdk, hostile);
  EXPECT_EQ(rows[0].kind, hostile);
  // Parsed instead of compared as text, so that JSON escaping plays no part.
  EXPECT_EQ(nlohmann::json::parse(rows[0].fields)[hostile], hostile);
}

TEST(EventSink, ALinkAtTheFilesNameIsNotFollowed) {
  TempDir dir;
  const auto victim = dir / "victim.txt";
  std::ofstream(victim) << "someone's file\n";
  std::filesystem::permissions(victim, std::filesystem::perms(0644));
  const auto file = dir / "events.db";
  std::filesystem::create_symlink(victim, file);
  LogCapture log;
  auto sink = EventSink::Open(file, [] { return 0.0; });
  EXPECT_FALSE(sink->IsPersistent());
  // Before the fix the link's target was made owner-only (and created when missing).
  EXPECT_EQ(std::filesystem::status(victim).permissions(), std::filesystem::perms(0644));
  EXPECT_TRUE(log.Contains(file.string()));
}

TEST(EventSink, AFileThatIsNoEventsFileIsReportedAndTheRunKeepsItsEventsInMemory) {
  TempDir dir;
  const auto file = dir / "events.db";
  std::ofstream(file) << "this is not a database, just some text that is long enough to look like a header";
  LogCapture log;
  auto sink = EventSink::Open(file, [] { return 0.0; });
  // Open still returns a working sink. It warns once, naming the file, and keeps the rows in
  // memory.
  EXPECT_FALSE(sink->IsPersistent());
  EXPECT_EQ(log.CountAtLeast(LogLevel::Warn), 1);
  EXPECT_TRUE(log.Contains(file.string()));
  sink->Write("analytics", "design", {});
  EXPECT_EQ(sink->Rows().size(), 1u);

  std::vector<EventRow> rows;
  std::string error;
  // Reading, unlike Open, has no fallback: it returns false, with a different message for a wrong
  // file and a missing one.
  EXPECT_FALSE(EventSink::ReadFile(file, std::nullopt, rows, error));
  EXPECT_NE(error.find("is not an events file"), std::string::npos) << error;
  EXPECT_FALSE(EventSink::ReadFile(dir / "missing.db", std::nullopt, rows, error));
  EXPECT_NE(error.find("there is no events file at"), std::string::npos) << error;
}
