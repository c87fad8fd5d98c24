#include "platform/prefs/PrefsStore.h"

#include "platform/runtime/Printable.h"
#include "platform/web/Page.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

#include "platform/runtime/Log.h"

namespace fs = std::filesystem;

namespace platform {

using Outcome = PrefsStore::OpenReport::Outcome;

namespace {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

// Sidecar files SQLite keeps beside a database; they belong to that database alone.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// Keys and values from the file are quoted as other outside text is: escaped and cut to one short part.
std::string Quoted(std::string_view text) { return fmt::format("\"{}\"", Printable(text)); }

void Warn(PrefsStore::OpenReport& report, std::string message) {
  LogWarn(message);
  report.warnings.push_back(std::move(message));
}

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

Stmt Prepare(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  return Stmt(raw);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path result = file;
  result += std::string(suffix);
  return result;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

std::string Sanitized(std::string_view stamp) {
  std::string result;
  for (char c : stamp) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    result += plain ? c : '-';
  }
  return result;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
  return buffer;
}

// Creates `dir` and any missing parents with mode 0700 (parents that exist are left as they are).
std::optional<std::string> EnsureDirectory(const fs::path& dir) {
  if (dir.empty()) return std::nullopt;
  std::error_code ec;
  const fs::file_status status = fs::status(dir, ec);
  if (fs::is_directory(status)) return std::nullopt;
  if (fs::exists(status)) return fmt::format("{} exists and is not a directory", dir.string());
  fs::path partial;
  for (const fs::path& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
      return fmt::format("cannot create {}: {}", partial.string(), std::strerror(errno));
  }
  if (!fs::is_directory(dir, ec)) return fmt::format("cannot create {}", dir.string());
  return std::nullopt;
}

// Percent-encodes the characters that would end or alter the path part of an SQLite URI.
std::string FileUri(const fs::path& file, std::string_view query) {
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f)
      uri += fmt::format("%{:02X}", c);
    else
      uri += static_cast<char>(c);
  }
  uri += '?';
  uri += query;
  return uri;
}

// The result of trying one file: a usable connection, or why not. Unexpected: not a store as the game
// makes it (more in it than the prefs table), but with a prefs table whose rows can be read (the
// connection is kept for that).
enum class Failure { None, NotAStore, Unexpected, Unusable };
struct Attempt {
  Failure failure = Failure::None;
  std::string reason;
  Db db;
};

Attempt Fail(Failure failure, std::string reason) { return Attempt{failure, std::move(reason), nullptr}; }

Attempt FailFromSqlite(sqlite3* db, int rc, std::string_view doing) {
  std::string reason = fmt::format("{}: {}", doing, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return Fail(IsDamage(rc) ? Failure::NotAStore : Failure::Unusable, std::move(reason));
}

// Runs a statement to its end, handing each row to `onRow` (which may stop early by returning false).
template <typename OnRow>
int RunQuery(sqlite3* db, const char* sql, OnRow&& onRow) {
  int rc = SQLITE_OK;
  Stmt statement = Prepare(db, sql, rc);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
    if (!onRow(statement.get())) return SQLITE_OK;
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Tells a store from anything else: the file must read as an undamaged database whose only table is
// prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL), or as an empty database. A readable
// prefs table with a key and a value column beside anything else is Unexpected.
Attempt Validate(Db db) {
  sqlite3* raw = db.get();
  std::string problem;
  int rc = RunQuery(raw, "PRAGMA quick_check", [&](sqlite3_stmt* row) {
    const std::string line = ColumnText(row, 0);
    if (line != "ok") problem = line;
    return false;
  });
  if (rc != SQLITE_OK) return FailFromSqlite(raw, rc, "reading it");
  if (!problem.empty()) return Fail(Failure::NotAStore, "it is damaged: " + problem);

  std::vector<std::string> others;
  bool hasPrefs = false;
  rc = RunQuery(raw, "SELECT type, name FROM sqlite_schema", [&](sqlite3_stmt* row) {
    const std::string type = ColumnText(row, 0);
    const std::string name = ColumnText(row, 1);
    if (type == "table" && name == "prefs")
      hasPrefs = true;
    else if (!(type == "index" && name == "sqlite_autoindex_prefs_1"))
      others.push_back(fmt::format("{} {}", type, name));
    return true;
  });
  if (rc != SQLITE_OK) return FailFromSqlite(raw, rc, "reading its tables");
  if (!hasPrefs && !others.empty())
    return Fail(Failure::NotAStore, fmt::format("it holds {}", fmt::join(others, ", ")));
  if (!hasPrefs) return Attempt{Failure::None, {}, std::move(db)};

  // cid, name, type, notnull, dflt_value, pk
  int columns = 0;
  bool shapeOk = true;
  bool hasKey = false, hasValue = false;
  rc = RunQuery(raw, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* row) {
    const std::string name = ColumnText(row, 1);
    const std::string type = ColumnText(row, 2);
    const bool notNull = sqlite3_column_int(row, 3) != 0;
    const int pk = sqlite3_column_int(row, 5);
    ++columns;
    if (name == "key") {
      hasKey = true;
      shapeOk = shapeOk && EqualsNoCase(type, "TEXT") && notNull && pk == 1;
    } else if (name == "value") {
      hasValue = true;
      shapeOk = shapeOk && EqualsNoCase(type, "INTEGER") && notNull && pk == 0;
    } else {
      shapeOk = false;
    }
    return true;
  });
  if (rc != SQLITE_OK) return FailFromSqlite(raw, rc, "reading its prefs table");
  std::string reason;
  if (!shapeOk || columns != 2)
    reason = "its prefs table is not (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
  if (!others.empty())
    reason += fmt::format("{}it holds {} besides its prefs table", reason.empty() ? "" : "; ", fmt::join(others, ", "));
  if (reason.empty()) return Attempt{Failure::None, {}, std::move(db)};
  if (!hasKey || !hasValue) return Fail(Failure::NotAStore, reason);
  return Attempt{Failure::Unexpected, reason, std::move(db)};
}

// Opens `file` read-write, checks it is a store, and sets it up for durable writes.
Attempt OpenForWriting(const fs::path& file) {
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) return FailFromSqlite(raw, rc, "opening it");
  sqlite3_extended_result_codes(raw, 1);
  // Another running copy of the game may hold the lock for a moment.
  sqlite3_busy_timeout(raw, 2000);
  if (sqlite3_db_readonly(raw, "main") == 1) return Fail(Failure::Unusable, "the file is read-only");

  Attempt attempt = Validate(std::move(db));
  if (attempt.failure != Failure::None) return attempt;
  raw = attempt.db.get();
  // The header's write version is only read with the first page: a file it marks read-only (a
  // version above 2) shows only now, and every write to it would fail.
  if (sqlite3_db_readonly(raw, "main") == 1) return Fail(Failure::Unusable, "its header marks it read-only");

  // WAL with synchronous=FULL: a commit is on disk when the write returns, and a killed writer leaves
  // a log that the next open replays or ignores, never a half-written database.
  std::string mode;
  rc = RunQuery(raw, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* row) {
    mode = ColumnText(row, 0);
    return false;
  });
  if (rc != SQLITE_OK) return FailFromSqlite(raw, rc, "switching it to WAL");
  if (!EqualsNoCase(mode, "wal")) return Fail(Failure::Unusable, "it cannot use a write-ahead log here");
  const char* setup[] = {"PRAGMA synchronous=FULL", kCreateTable};
  for (const char* sql : setup) {
    rc = sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return FailFromSqlite(raw, rc, "preparing it");
  }
  return attempt;
}

// For a store that cannot be written here: its values, read without touching the file.
Db OpenForReading(const fs::path& file) {
  for (const char* query : {"mode=ro", "immutable=1"}) {
    sqlite3* raw = nullptr;
    const std::string uri = FileUri(file, query);
    const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) continue;
    Attempt attempt = Validate(std::move(db));
    if (attempt.failure == Failure::None || attempt.failure == Failure::Unexpected) return std::move(attempt.db);
  }
  return nullptr;
}

// Moves `path` (and the sidecars of the database it was) out of the way. Returns the new name, or empty.
fs::path MoveAside(const fs::path& path, std::string_view stamp) {
  const std::string base = fmt::format("{}.broken-{}", path.string(), Sanitized(stamp));
  fs::path target = base;
  for (int n = 2; Exists(target); ++n) target = fmt::format("{}-{}", base, n);
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) return {};
  for (const char* sidecar : kSidecars) {
    const fs::path from = WithSuffix(path, sidecar);
    if (!Exists(from)) continue;
    fs::rename(from, WithSuffix(target, sidecar), ec);
    // A log left beside the fresh file would be replayed into it.
    if (ec && !fs::remove(from, ec)) return {};
  }
  return target;
}

}  // namespace

// Builds a store from a connection or from nothing; reports what it did.
class PrefsOpener {
 public:
  PrefsOpener(const fs::path& file, PrefsStore::OpenReport& report, std::string_view stamp)
      : file_(file), report_(report), stamp_(stamp.empty() ? UtcStamp() : std::string(stamp)) {}

  std::unique_ptr<PrefsStore> Open() {
    report_ = PrefsStore::OpenReport{};
    report_.file = file_;
    if (file_.empty()) return InMemory("no data directory was found", nullptr);
    if (auto problem = EnsureDirectory(file_.parent_path()))
      return InMemory(fmt::format("the data directory cannot be used ({})", *problem), nullptr);

    std::error_code ec;
    // A profile reached through a symbolic link is used where the link points.
    const fs::file_status status = fs::status(file_, ec);
    const bool fresh = status.type() == fs::file_type::not_found;
    if (status.type() == fs::file_type::none)
      return InMemory(fmt::format("{} cannot be examined ({})", file_.string(), ec.message()), nullptr);
    Outcome outcome = Outcome::Opened;

    if (!fresh && status.type() != fs::file_type::regular)
      return Replace(fs::is_directory(status) ? "it is a directory" : "it is not a regular file");
    if (!fresh && fs::file_size(file_, ec) == 0 && !ec) outcome = Outcome::Created;

    if (fresh) {
      ClearOrphans();
      const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 && errno != EEXIST)
        return InMemory(fmt::format("{} cannot be created ({})", file_.string(), std::strerror(errno)), nullptr);
      if (fd >= 0) ::close(fd);
      outcome = Outcome::Created;
    }

    Attempt attempt = OpenForWriting(file_);
    if (attempt.failure == Failure::NotAStore) {
      attempt.db.reset();
      return Replace(attempt.reason);
    }
    if (attempt.failure == Failure::Unexpected) {
      // Intact values in an unexpected file: the fresh profile starts with them.
      std::map<std::string, int32_t, std::less<>> carried;
      const bool read = ReadRows(attempt.db.get(), carried) == SQLITE_OK;
      attempt.db.reset();
      return Replace(attempt.reason, read ? &carried : nullptr);
    }
    if (attempt.failure == Failure::Unusable) {
      attempt.db.reset();
      Db reader = fresh ? nullptr : OpenForReading(file_);
      return InMemory(fmt::format("{} cannot be written ({})", file_.string(), attempt.reason), std::move(reader));
    }
    return Persistent(std::move(attempt.db), outcome);
  }

 private:
  // `carried`: the values read from the file, which the fresh profile starts with (nullptr: none).
  std::unique_ptr<PrefsStore> Replace(const std::string& reason,
                                      const std::map<std::string, int32_t, std::less<>>* carried = nullptr) {
    const fs::path aside = MoveAside(file_, stamp_);
    if (aside.empty()) {
      if (carried) {
        // It stays where it is: play on its values without saving rather than lose them.
        std::unique_ptr<PrefsStore> store = InMemory(
            fmt::format("{} is not a valid profile ({}) and cannot be moved aside", file_.string(), reason), nullptr);
        store->values_ = *carried;
        return store;
      }
      return InMemory(fmt::format("{} is not a valid profile ({}) and cannot be moved aside", file_.string(), reason),
                      nullptr);
    }
    report_.movedAside = aside;
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    Attempt attempt = OpenForWriting(file_);
    if (attempt.failure == Failure::None && carried && !Import(attempt.db.get(), *carried))
      attempt =
          Fail(Failure::Unusable, fmt::format("its values cannot be written: {}", sqlite3_errmsg(attempt.db.get())));
    if (attempt.failure != Failure::None) {
      Warn(report_,
           fmt::format("{} is not a valid profile ({}); moved it to {}", file_.string(), reason, aside.string()));
      std::unique_ptr<PrefsStore> store =
          InMemory(fmt::format("a fresh profile cannot be created ({})", attempt.reason), nullptr);
      if (carried) store->values_ = *carried;
      return store;
    }
    Warn(report_, carried ? fmt::format("{} is not a valid profile ({}); moved it to {} and started a fresh profile "
                                        "with its {} values",
                                        file_.string(), reason, aside.string(), carried->size())
                          : fmt::format("{} is not a valid profile ({}); moved it to {} and started a fresh profile",
                                        file_.string(), reason, aside.string()));
    return Persistent(std::move(attempt.db), Outcome::Replaced);
  }

  // Writes `values` into a fresh store in one transaction.
  static bool Import(sqlite3* db, const std::map<std::string, int32_t, std::less<>>& values) {
    if (values.empty()) return true;
    int rc = SQLITE_OK;
    Stmt insert = Prepare(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", rc);
    if (rc != SQLITE_OK || sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    for (const auto& [key, value] : values) {
      sqlite3_bind_text(insert.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(insert.get(), 2, value);
      rc = sqlite3_step(insert.get());
      sqlite3_reset(insert.get());
      if (rc != SQLITE_DONE) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
      }
    }
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  // A log or journal without its database is from a profile that was deleted; it must not be replayed
  // into the new one.
  void ClearOrphans() {
    for (const char* sidecar : kSidecars) {
      const fs::path orphan = WithSuffix(file_, sidecar);
      if (!Exists(orphan)) continue;
      std::error_code ec;
      fs::remove(orphan, ec);
      if (!ec) Warn(report_, fmt::format("removed {}, left without its profile", orphan.string()));
    }
  }

  std::unique_ptr<PrefsStore> Persistent(Db db, Outcome outcome) {
    std::unique_ptr<PrefsStore> store(new PrefsStore());
    int rc = Load(db.get(), *store);
    int rcUpsert = SQLITE_OK;
    int rcDelete = SQLITE_OK;
    int rcDeleteAll = SQLITE_OK;
    store->upsert_.reset(Prepare(db.get(),
                                 "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                 rcUpsert)
                             .release());
    store->deleteOne_.reset(Prepare(db.get(), "DELETE FROM prefs WHERE key = ?1", rcDelete).release());
    store->deleteAll_.reset(Prepare(db.get(), "DELETE FROM prefs", rcDeleteAll).release());
    for (int code : {rcUpsert, rcDelete, rcDeleteAll})
      if (rc == SQLITE_OK) rc = code;
    if (rc != SQLITE_OK) {
      const std::string reason = sqlite3_errmsg(db.get());
      store->upsert_.reset();
      store->deleteOne_.reset();
      store->deleteAll_.reset();
      store->values_.clear();
      return InMemory(fmt::format("{} cannot be read ({})", file_.string(), reason), nullptr);
    }
    // In play a write never waits long for another program's lock: the change stays pending instead.
    sqlite3_busy_timeout(db.get(), PrefsStore::kWriteWaitMs);
    store->db_ = db.release();
    store->file_ = file_;
    report_.outcome = outcome;
    LogInfo(fmt::format("profile {} {} ({} values)", file_.string(), outcome == Outcome::Opened ? "opened" : "created",
                        report_.loadedValues));
    return store;
  }

  std::unique_ptr<PrefsStore> InMemory(const std::string& reason, Db reader) {
    std::unique_ptr<PrefsStore> store(new PrefsStore());
    if (reader && Load(reader.get(), *store) != SQLITE_OK) store->values_.clear();
    report_.outcome = Outcome::InMemory;
    Warn(report_,
         fmt::format("playing without saving: {}{}", reason,
                     report_.loadedValues > 0 ? fmt::format("; {} stored values were read", report_.loadedValues)
                                              : std::string()));
    return store;
  }

  int Load(sqlite3* db, PrefsStore& store) { return ReadRows(db, store.values_); }

  // Reads every row; a row that does not hold a 32-bit integer under a text key is left out.
  int ReadRows(sqlite3* db, std::map<std::string, int32_t, std::less<>>& values) {
    report_.loadedValues = 0;
    report_.ignoredValues = 0;
    return RunQuery(db, "SELECT key, value FROM prefs", [&](sqlite3_stmt* row) {
      // Types first: reading a column as text converts it.
      const int keyType = sqlite3_column_type(row, 0);
      const int valueType = sqlite3_column_type(row, 1);
      const std::string key = ColumnText(row, 0);
      const std::string shown = Quoted(key);
      if (keyType != SQLITE_TEXT) {
        Warn(report_, fmt::format("profile key {} is not text; it is ignored", shown));
        ++report_.ignoredValues;
      } else if (valueType != SQLITE_INTEGER) {
        Warn(report_, fmt::format("profile value of {} is not an integer ({}); it reads as the default", shown,
                                  Printable(ColumnText(row, 1))));
        ++report_.ignoredValues;
      } else {
        const sqlite3_int64 value = sqlite3_column_int64(row, 1);
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
          Warn(report_, fmt::format("profile value of {} ({}) is outside the 32-bit range; it reads as the default",
                                    shown, value));
          ++report_.ignoredValues;
        } else {
          values.insert_or_assign(key, static_cast<int32_t>(value));
          ++report_.loadedValues;
        }
      }
      return true;
    });
  }

  const fs::path file_;  // a copy: the caller may pass report.file, which Open resets
  PrefsStore::OpenReport& report_;
  std::string stamp_;
};

std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& fileAsked, OpenReport& report, std::string_view stamp) {
  const fs::path file = fileAsked;
  try {
    return PrefsOpener(file, report, stamp).Open();
  } catch (const std::exception& error) {
    // Filesystem or allocation trouble while opening: the run goes on without saving.
    report.outcome = OpenReport::Outcome::InMemory;
    Warn(report, fmt::format("playing without saving: {} cannot be opened ({})", file.string(), error.what()));
    return InMemory();
  }
}

std::unique_ptr<PrefsStore> PrefsStore::InMemory() { return std::unique_ptr<PrefsStore>(new PrefsStore()); }

void PrefsStore::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

PrefsStore::~PrefsStore() {
  if (HasPendingWrites()) {
    // The last chance for what the lock held back: worth a longer wait than a write in play.
    sqlite3_busy_timeout(db_, 1000);
    if (FlushPending() != WriteResult::Done)
      LogError(
          fmt::format("profile {}: {} changes could not be saved before the game closed (the profile stayed locked)",
                      file_.string(), pending_.size() + (pendingDeleteAll_ ? 1 : 0)));
  }
  upsert_.reset();
  deleteOne_.reset();
  deleteAll_.reset();
  if (db_) sqlite3_close_v2(db_);
}

int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
  const auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::SetInt(std::string_view key, int32_t value) {
  const auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  Write(key, value, fmt::format("{} = {}", Quoted(key), value));
  if (it != values_.end())
    it->second = value;
  else
    values_.emplace(std::string(key), value);
}

void PrefsStore::DeleteKey(std::string_view key) {
  // Also deletes a row that was left out when loading (a tampered value).
  Write(key, std::nullopt, fmt::format("the deletion of {}", Quoted(key)));
  const auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void PrefsStore::DeleteAll() {
  values_.clear();
  if (!db_) return;
  if (HasPendingWrites()) {
    pending_.clear();
    pendingDeleteAll_ = true;
    if (FlushPending() == WriteResult::Failed) GiveUpSaving("every value");
    return;
  }
  switch (Run(deleteAll_.get(), "the deletion of every value")) {
    case WriteResult::Done: break;
    case WriteResult::Busy: pendingDeleteAll_ = true; break;
    case WriteResult::Failed: GiveUpSaving("every value"); break;
  }
}

void PrefsStore::Write(std::string_view key, std::optional<int32_t> value, std::string_view what) {
  if (!db_) return;
  if (HasPendingWrites()) {
    // Behind earlier changes: they go first, all in one transaction.
    pending_.insert_or_assign(std::string(key), value);
    if (FlushPending() == WriteResult::Failed) GiveUpSaving(what);
    return;
  }
  sqlite3_stmt* statement = value ? upsert_.get() : deleteOne_.get();
  sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (value) sqlite3_bind_int(statement, 2, *value);
  switch (Run(statement, what)) {
    case WriteResult::Done: break;
    case WriteResult::Busy: pending_.insert_or_assign(std::string(key), value); break;
    case WriteResult::Failed: GiveUpSaving(what); break;
  }
}

namespace {
// Failures that pass: another program's lock, a full disk.
bool IsPassing(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL;
}
}  // namespace

PrefsStore::WriteResult PrefsStore::Run(sqlite3_stmt* statement, std::string_view what) {
  const int rc = sqlite3_step(statement);
  const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc == SQLITE_DONE) {
    RequestStorageSync(file_.string());  // in the browser the write is saved once the folder is copied to IndexedDB
    return WriteResult::Done;
  }
  if (IsPassing(rc)) {
    // Once per stretch of failing writes: the notice on screen says it for as long as it lasts.
    if (!reportedBusy_)
      LogWarn(fmt::format("profile {}: could not save {} yet ({}); the change is kept and saved as soon as it can be",
                          file_.string(), what, message));
    reportedBusy_ = true;
    return WriteResult::Busy;
  }
  LogError(fmt::format("profile {}: could not save {}: {}", file_.string(), what, message));
  return WriteResult::Failed;
}

PrefsStore::WriteResult PrefsStore::FlushPending() {
  if (!HasPendingWrites()) return WriteResult::Done;
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    if (IsPassing(rc)) return WriteResult::Busy;
    LogError(fmt::format("profile {}: could not start saving: {}", file_.string(), sqlite3_errmsg(db_)));
    return WriteResult::Failed;
  }
  WriteResult result = WriteResult::Done;
  if (pendingDeleteAll_) result = Run(deleteAll_.get(), "the deletion of every value");
  for (const auto& [key, value] : pending_) {
    if (result != WriteResult::Done) break;
    sqlite3_stmt* statement = value ? upsert_.get() : deleteOne_.get();
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value) sqlite3_bind_int(statement, 2, *value);
    result = Run(statement,
                 value ? fmt::format("{} = {}", Quoted(key), *value) : fmt::format("the deletion of {}", Quoted(key)));
  }
  if (result == WriteResult::Done) {
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      result = IsPassing(rc) ? WriteResult::Busy : WriteResult::Failed;
      if (result == WriteResult::Failed)
        LogError(fmt::format("profile {}: could not save: {}", file_.string(), sqlite3_errmsg(db_)));
    }
  }
  if (result != WriteResult::Done) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
  }
  LogInfo(fmt::format("profile {}: saved again ({} changes caught up)", file_.string(),
                      pending_.size() + (pendingDeleteAll_ ? 1 : 0)));
  pending_.clear();
  pendingDeleteAll_ = false;
  reportedBusy_ = false;
  return WriteResult::Done;
}

bool PrefsStore::RetryPendingWrites() {
  if (!HasPendingWrites()) return true;
  const WriteResult result = FlushPending();
  if (result == WriteResult::Failed) GiveUpSaving("the changes not saved yet");
  return result == WriteResult::Done;
}

// After a failed write the file may lag behind what the game believes; the rest of the run keeps its
// values in memory only, and says so.
void PrefsStore::GiveUpSaving(std::string_view what) {
  LogError(fmt::format("playing without saving from now on ({} and later changes are kept in memory only)", what));
  pending_.clear();
  pendingDeleteAll_ = false;
  upsert_.reset();
  deleteOne_.reset();
  deleteAll_.reset();
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

// --- Data directory --------------------------------------------------------------------------------

fs::path ResolveDataDir(std::optional<std::string> cliDir, const EnvLookup& env) {
  auto nonEmpty = [&](const char* name) -> std::optional<std::string> {
    std::optional<std::string> value = env(name);
    if (value && value->empty()) value.reset();
    return value;
  };
  if (cliDir && !cliDir->empty()) return fs::path(*cliDir);
  if (auto dir = nonEmpty("EMBERFROST_DATA_DIR")) return fs::path(*dir);
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (auto xdg = nonEmpty("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) return fs::path(*xdg) / "emberfrost";
  if (auto home = nonEmpty("HOME")) return fs::path(*home) / ".local" / "share" / "emberfrost";
  return {};
}

fs::path ResolveDataDir(std::optional<std::string> cliDir) {
  fs::path dir = ResolveDataDir(std::move(cliDir), [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  });
  if (!dir.empty()) return dir;
  // No HOME: ask the password database.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] != '\0')
    return fs::path(found->pw_dir) / ".local" / "share" / "emberfrost";
  return {};
}

}  // namespace platform
