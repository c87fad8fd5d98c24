#include "platform/sdk/EventSink.h"
#include "platform/web/Page.h"

#include "platform/runtime/Log.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, session TEXT NOT NULL, time REAL NOT NULL, "
    "sdk TEXT NOT NULL, kind TEXT NOT NULL, fields TEXT NOT NULL)";
constexpr const char* kInsert = "INSERT INTO events(session, time, sdk, kind, fields) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* kTrim = "DELETE FROM events WHERE id <= ?1";
constexpr const char* kSelectAll = "SELECT id, session, time, sdk, kind, fields FROM events ORDER BY id";
constexpr const char* kSelectTail =
    "SELECT id, session, time, sdk, kind, fields FROM "
    "(SELECT id, session, time, sdk, kind, fields FROM events ORDER BY id DESC LIMIT ?1) ORDER BY id";

struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

std::string ColumnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  // SQL NULL comes back as a null pointer and becomes an empty string. The byte count is asked for
  // after the text, so it measures the UTF-8 form.
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

// Returns an empty string on success, which Write uses to chain its binds. SQLITE_TRANSIENT makes
// SQLite copy the text, so the view need not outlive the call.
std::string Bind(sqlite3_stmt* s, int index, std::string_view text) {
  if (sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    return "cannot bind a value";
  return {};
}

bool SelectRows(sqlite3* db, std::optional<int> tail, std::vector<EventRow>& rows, std::string& error) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, tail ? kSelectTail : kSelectAll, -1, &raw, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    sqlite3_finalize(raw);
    return false;
  }
  Stmt select(raw);
  // SQLite takes a negative LIMIT as no limit, so a negative tail is raised to 0 and gives no
  // rows.
  if (tail) sqlite3_bind_int(raw, 1, *tail < 0 ? 0 : *tail);
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    EventRow row;
    row.id = sqlite3_column_int64(raw, 0);
    row.session = ColumnText(raw, 1);
    row.time = sqlite3_column_double(raw, 2);
    row.sdk = ColumnText(raw, 3);
    row.kind = ColumnText(raw, 4);
    row.fields = ColumnText(raw, 5);
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

// Creates the file with owner-only access before SQLite opens it (SQLite would use the umask), and
// tightens an existing file the same way.
std::string PrepareFile(const fs::path& file) {
  std::error_code ec;
  if (file.has_parent_path() && !fs::exists(file.parent_path(), ec)) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) return "cannot create the folder " + file.parent_path().string() + ": " + ec.message();
    ::chmod(file.parent_path().c_str(), 0700);
  }
  // The file itself: a link at its name is not followed (nor its target's access changed).
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot open " + file.string() + ": " + std::strerror(errno);
  ::fchmod(fd, 0600);
  ::close(fd);
  return {};
}

}  // namespace

void EventSink::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

EventSink::~EventSink() {
  // The statement has to go before the connection it was compiled on; left to member destruction
  // it would be finalized after the close.
  insert_.reset();
  if (db_) sqlite3_close_v2(db_);
}

bool EventSink::Prepare(sqlite3* db, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, kCreate, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
  }
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    sqlite3_finalize(raw);
    return false;
  }
  insert_.reset(raw);
  raw = nullptr;
  if (sqlite3_prepare_v3(db, kTrim, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    sqlite3_finalize(raw);
    return false;
  }
  trim_.reset(raw);
  return true;
}

// Drops the rows before the last maxRows_ (rows are only ever added at the end and dropped at the start,
// so their ids run on without gaps).
void EventSink::Trim() {
  const sqlite3_int64 last = sqlite3_last_insert_rowid(db_);
  if (last <= maxRows_) return;
  sqlite3_stmt* s = trim_.get();
  sqlite3_reset(s);
  sqlite3_bind_int64(s, 1, last - maxRows_);
  const bool done = sqlite3_step(s) == SQLITE_DONE;
  sqlite3_reset(s);
  if (done && sqlite3_changes(db_) > 0 && !saidTrimmed_) {
    saidTrimmed_ = true;
    LogInfo("events: the event log " + (persistent_ ? file_.string() + " " : std::string("in memory ")) +
            "keeps its last " + std::to_string(maxRows_) + " events; the oldest are dropped from now on");
  }
}

std::unique_ptr<EventSink> EventSink::InMemory(std::function<double()> utcNow) {
  std::unique_ptr<EventSink> sink(new EventSink());
  sink->utcNow_ = std::move(utcNow);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    throw std::runtime_error("events: cannot open an in-memory database");
  }
  // The sink owns the connection from here, so a throw below closes it.
  sink->db_ = db;
  std::string error;
  if (!sink->Prepare(db, error)) throw std::runtime_error("events: in-memory database: " + error);
  return sink;
}

std::unique_ptr<EventSink> EventSink::Open(const fs::path& file, std::function<double()> utcNow) {
  std::string why = PrepareFile(file);
  if (why.empty()) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) == SQLITE_OK) {
      std::unique_ptr<EventSink> sink(new EventSink());
      sink->utcNow_ = utcNow;
      sink->db_ = db;
      sqlite3_busy_timeout(db, 2000);
      // Reports are written on the main thread during play: a write-ahead log without a sync per
      // event keeps each one well under a frame (a crash may lose the last few, never the file).
      sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
      // Appends touch only the table's right edge: a small page cache does. The default (2 MB) filled up
      // with the file over a long run, a heap that grew by about 1.5 KB a level for the first thousand.
      sqlite3_exec(db, "PRAGMA cache_size=-128", nullptr, nullptr, nullptr);
      std::string error;
      if (sink->Prepare(db, error)) {
        sink->file_ = file;
        sink->persistent_ = true;
        sink->maxRows_ = kMaxFileRows;
        return sink;
      }
      why = file.string() + " is not an events file (" + error + ")";
    } else {
      why = "cannot open " + file.string() + ": " + sqlite3_errmsg(db);
      sqlite3_close_v2(db);
    }
  }
  LogWarn("events: " + why + "; events of this run are kept in memory only");
  return InMemory(std::move(utcNow));
}

void EventSink::FallBackToMemory(std::string_view why) {
  LogWarn("events: cannot write to " + file_.string() + " (" + std::string(why) +
          "); further events of this run are kept in memory only");
  insert_.reset();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  auto memory = InMemory(utcNow_);
  std::swap(db_, memory->db_);
  std::swap(insert_, memory->insert_);
  std::swap(trim_, memory->trim_);
  persistent_ = false;
  maxRows_ = std::min(maxRows_, kMaxMemoryRows);
  saidTrimmed_ = false;
}

void EventSink::Write(std::string_view sdk, std::string_view kind, const EventFields& fields) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  // A named reference rather than a structured binding: clang 14 (the fuzz build) cannot capture those.
  for (const auto& field : fields) {
    const auto& key = field.first;
    std::visit([&object, &key](const auto& v) { object[key] = v; }, field.second);
  }
  const std::string text = object.dump();
  const double now = utcNow_ ? utcNow_() : 0.0;

  for (int attempt = 0; attempt < 2; ++attempt) {
    sqlite3_stmt* s = insert_.get();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    std::string error = Bind(s, 1, session_);
    if (error.empty() && sqlite3_bind_double(s, 2, now) != SQLITE_OK) error = "cannot bind a value";
    if (error.empty()) error = Bind(s, 3, sdk);
    if (error.empty()) error = Bind(s, 4, kind);
    if (error.empty()) error = Bind(s, 5, text);
    if (error.empty() && sqlite3_step(s) != SQLITE_DONE) error = sqlite3_errmsg(db_);
    sqlite3_reset(s);
    if (error.empty()) {
      Trim();
      if (persistent_) RequestStorageSync(file_.string());
      return;
    }
    if (!persistent_) {
      LogWarn("events: an event was lost: " + error);
      return;
    }
    FallBackToMemory(error);
  }
}

std::vector<EventRow> EventSink::Rows(std::optional<int> tail) const {
  std::vector<EventRow> rows;
  std::string error;
  if (!SelectRows(db_, tail, rows, error)) LogWarn("events: cannot read the events: " + error);
  return rows;
}

bool EventSink::ReadFile(const fs::path& file, std::optional<int> tail, std::vector<EventRow>& rows,
                         std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = "there is no events file at " + file.string() + " (the game writes it when it reports an event)";
    return false;
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Owned before the result is checked, so the handle of a failed open is closed too.
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
  if (rc != SQLITE_OK) {
    error = "cannot open " + file.string() + ": " + sqlite3_errmsg(raw);
    return false;
  }
  sqlite3_busy_timeout(raw, 2000);
  std::string why;
  if (!SelectRows(raw, tail, rows, why)) {
    error = file.string() + " is not an events file (" + why + ")";
    return false;
  }
  return true;
}

}  // namespace platform
