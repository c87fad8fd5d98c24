#pragma once
// The player's profile: a string-keyed store of 32-bit integers, written through to disk at every change.
//
// One SQLite file holds one table, prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL). Every
// SetInt/DeleteKey/DeleteAll is its own committed transaction (WAL journal, synchronous=FULL) before it
// returns, so a killed process never loses a write that returned and never leaves a file that fails to
// open. Reads come from an in-memory copy loaded once at open.
//
// Opening never fails: a file that is not a valid store is moved aside and a fresh profile starts (with
// the values of its prefs table when it has a readable one beside other tables, indexes, views or
// triggers); a data directory or file that cannot be written (its header marking it read-only included)
// gives a store that plays without saving (IsPersistent() false). What happened is told in the
// OpenReport and in the log.
//
// A write that finds the file locked by another program (or the disk full) does not wait for it: the
// change is kept in memory and pending (HasPendingWrites()), and every later write, and each
// RetryPendingWrites(), tries to write all that is pending in one transaction, so the file catches up
// once the lock is gone. Any other failed write stops saving for the rest of the run.
//
// Main thread only; no locking.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class PrefsStore {
 public:
  // The profile's file name inside the data directory.
  static constexpr const char* kFileName = "profile.sqlite";

  struct OpenReport {
    enum class Outcome {
      Opened,    // an existing store was opened
      Created,   // there was no store yet (or an empty file): a fresh one was created
      Replaced,  // the file was not a valid store: it was moved aside and a fresh one was created
      InMemory,  // the file or its directory cannot be written: playing without saving
    };
    Outcome outcome = Outcome::InMemory;
    std::filesystem::path file;         // the store's file as asked for
    std::filesystem::path movedAside;   // where an invalid file was moved (empty when none was)
    int loadedValues = 0;               // values read from the file
    int ignoredValues = 0;              // rows that do not hold a 32-bit integer under a text key
    std::vector<std::string> warnings;  // every warning, also written to the log
  };

  // Opens (or creates) the store at `file`, creating its directory (0700) and the file (0600) when missing.
  // `stamp` names a moved-aside file ("<file>.broken-<stamp>"); empty means the current UTC time.
  // Always returns a store.
  static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& file, OpenReport& report,
                                          std::string_view stamp = {});
  // A store that is never written to disk (tests, playing without saving).
  static std::unique_ptr<PrefsStore> InMemory();

  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Values
  int32_t GetInt(std::string_view key, int32_t defaultValue) const;
  void SetInt(std::string_view key, int32_t value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // False when playing without saving: opened in memory, or a write to disk has failed since.
  bool IsPersistent() const { return db_ != nullptr; }
  // Changes the file does not hold yet because it was locked (or the disk full) when they were made.
  bool HasPendingWrites() const { return db_ != nullptr && (pendingDeleteAll_ || !pending_.empty()); }
  // Tries to write what is pending; true when nothing is pending any more. Returns at once (after a
  // wait of at most kWriteWaitMs) when the file is still locked.
  bool RetryPendingWrites();

  // [ms] how long a write waits for another program's lock before the change is left pending.
  static constexpr int kWriteWaitMs = 25;

 private:
  PrefsStore() = default;

  struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

  enum class WriteResult { Done, Busy, Failed };
  WriteResult Run(sqlite3_stmt* statement, std::string_view what);
  // Writes one change (nullopt value: a deletion), or queues it behind those pending.
  void Write(std::string_view key, std::optional<int32_t> value, std::string_view what);
  WriteResult FlushPending();
  void GiveUpSaving(std::string_view what);

  sqlite3* db_ = nullptr;
  Statement upsert_;
  Statement deleteOne_;
  Statement deleteAll_;
  std::filesystem::path file_;
  std::map<std::string, int32_t, std::less<>> values_;
  // What the file still lacks: each key's last value (nullopt: deleted), after a deletion of every row.
  std::map<std::string, std::optional<int32_t>, std::less<>> pending_;
  bool pendingDeleteAll_ = false;
  bool reportedBusy_ = false;  // the current stretch of failing writes has been logged

  friend class PrefsOpener;
};

// Where the profile lives: `cliDir` (--data-dir) beats $EMBERFROST_DATA_DIR beats $XDG_DATA_HOME/emberfrost
// beats ~/.local/share/emberfrost. Empty variables and a relative XDG_DATA_HOME are ignored. Returns an empty
// path when no home directory can be found (the caller then plays without saving).
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::filesystem::path ResolveDataDir(std::optional<std::string> cliDir);
std::filesystem::path ResolveDataDir(std::optional<std::string> cliDir, const EnvLookup& env);

}  // namespace platform
