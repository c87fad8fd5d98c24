#pragma once
// The local event sink of the analytics and user-acquisition stand-ins: every event they are handed is
// one row of an SQLite file (events.db in the data directory, mode 0600), so a developer can see what
// the game reported (`emberfrost events`).
//
// Table events(id INTEGER PRIMARY KEY, session TEXT, time REAL, sdk TEXT, kind TEXT, fields TEXT):
// `time` is UTC seconds since the Unix epoch from the engine's clock, `fields` a JSON object. Every
// statement binds its values as parameters. A file that cannot be opened or written is reported once
// and the sink keeps its rows in memory for the rest of the run.
//
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

using EventValue = std::variant<std::string, double, bool>;
using EventFields = std::vector<std::pair<std::string, EventValue>>;

struct EventRow {
  int64_t id = 0;
  std::string session;
  double time = 0.0;   // [s] UTC since the Unix epoch
  std::string sdk;     // "analytics", "user-acquisition", ...
  std::string kind;    // "progression", "design", "event", ...
  std::string fields;  // JSON object
};

class EventSink {
 public:
  static constexpr const char* kFileName = "events.db";

  // Opens (or creates) the sink at `file`; `utcNow` stamps each row. Always returns a sink: when the
  // file cannot be used the reason is logged as a warning and rows are kept in memory.
  static std::unique_ptr<EventSink> Open(const std::filesystem::path& file, std::function<double()> utcNow);
  static std::unique_ptr<EventSink> InMemory(std::function<double()> utcNow);

  ~EventSink();
  EventSink(const EventSink&) = delete;
  EventSink& operator=(const EventSink&) = delete;

  // The session every following row belongs to (empty until a session starts).
  void SetSession(std::string session) { session_ = std::move(session); }
  const std::string& Session() const { return session_; }

  void Write(std::string_view sdk, std::string_view kind, const EventFields& fields);

  // This sink's rows in order (the last `tail` only, when given).
  std::vector<EventRow> Rows(std::optional<int> tail = std::nullopt) const;
  bool IsPersistent() const { return persistent_; }
  const std::filesystem::path& File() const { return file_; }

  // Reads an events file without writing to it. Returns false with a message naming the file and the
  // reason when it is missing or not an events file.
  static bool ReadFile(const std::filesystem::path& file, std::optional<int> tail, std::vector<EventRow>& rows,
                       std::string& error);

  // The most rows a sink keeps: past it the oldest rows are dropped, one for each new one (said once in
  // the log). A file keeps years of play (a level reports about ten events); memory, where the rows go
  // when the file cannot be written, keeps less, so that a long run does not grow without end.
  static constexpr int64_t kMaxFileRows = 50'000;
  static constexpr int64_t kMaxMemoryRows = 5'000;
  int64_t MaxRows() const { return maxRows_; }
  void SetMaxRows(int64_t rows) { maxRows_ = rows; }  // for tests

 private:
  EventSink() = default;
  bool Prepare(sqlite3* db, std::string& error);
  void FallBackToMemory(std::string_view why);
  void Trim();

  struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
  };
  sqlite3* db_ = nullptr;
  std::unique_ptr<sqlite3_stmt, StatementDeleter> insert_;
  std::unique_ptr<sqlite3_stmt, StatementDeleter> trim_;
  int64_t maxRows_ = kMaxMemoryRows;
  bool saidTrimmed_ = false;
  std::function<double()> utcNow_;
  std::string session_;
  std::filesystem::path file_;
  bool persistent_ = false;
};

}  // namespace platform
