#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <iterator>

#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Outcome = PrefsStore::OpenReport::Outcome;
using testing::TempDir;

// The fixed stamp makes the name of a file moved aside predictable: a damaged profile ends up as
// its own name plus ".broken-20260101T000000Z", which the tests below spell out.
std::unique_ptr<PrefsStore> OpenAt(const fs::path& file, PrefsStore::OpenReport& report) {
  return PrefsStore::Open(file, report, "20260101T000000Z");
}

// A file that cannot be opened reads as an empty string, with no error raised, so comparing
// against non-empty bytes also proves that the file exists.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content. The stream is flushed and closed when the function returns, so a
// store opened next sees the complete bytes.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on a file directly, as someone editing the profile by hand would.
void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT in a helper leaves just the helper, not the calling test, which goes on with
  // the failure recorded.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // SQLite allocated the message, so it is copied before being freed. The result is checked after
  // the close, since a failing ASSERT returns at once and would leave the connection open.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Keeps the permission bits and drops the file type: a regular file of mode 0600 has st_mode
// 0100600 and gives 0600. If stat fails, the zeroed struct makes this return 0.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST(PrefsStore, ValuesSurviveReopen) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  {
    // The inner scope closes this store before the file is opened again, so the values checked
    // below have to come from disk.
    PrefsStore::OpenReport report;
    auto store = OpenAt(file, report);
    EXPECT_EQ(report.outcome, Outcome::Created);
    EXPECT_TRUE(report.warnings.empty());
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("Level", 7);
    store->SetInt("Coin", 1250);
    store->SetInt("Min", INT32_MIN);
    store->SetInt("Max", INT32_MAX);
    store->SetInt("Gone", 3);
    store->SetInt("Level", 8);
    store->DeleteKey("Gone");
    // Deleting a key that was never set must be harmless and leave no row behind.
    store->DeleteKey("NeverThere");
  }
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  EXPECT_EQ(report.outcome, Outcome::Opened);
  // Level, Coin, Min and Max. Level was written twice but is one row, and Gone was deleted.
  EXPECT_EQ(report.loadedValues, 4);
  // The default differs from the stored value in these checks, so a value that was lost cannot
  // pass by accident.
  EXPECT_EQ(store->GetInt("Level", 1), 8);
  EXPECT_EQ(store->GetInt("Coin", 0), 1250);
  EXPECT_EQ(store->GetInt("Min", 0), INT32_MIN);
  EXPECT_EQ(store->GetInt("Max", 0), INT32_MAX);
  EXPECT_FALSE(store->HasKey("Gone"));
  EXPECT_EQ(store->GetInt("Gone", -5), -5);

  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("Level"));
  // Needed before the assignment below: the right-hand side runs first, so the new store would
  // otherwise open while the old one still holds the file.
  store.reset();
  store = OpenAt(report.file, report);  // the report's own path may be handed back
  EXPECT_EQ(report.file, file);
  EXPECT_EQ(report.loadedValues, 0);
  EXPECT_FALSE(store->HasKey("Coin"));
}

TEST(PrefsStore, CreatesPrivateDirectoryAndFile) {
  TempDir dir;
  // Two missing levels, because a parent created on the way must be as private as the data
  // directory itself.
  const fs::path dataDir = dir / "share/emberfrost";
  PrefsStore::OpenReport report;
  auto store = OpenAt(dataDir / PrefsStore::kFileName, report);
  ASSERT_EQ(report.outcome, Outcome::Created);
  store->SetInt("Level", 2);
  // Exact modes: under a usual umask of 022, plain creation would give 0755 for directories and
  // 0644 for files.
  EXPECT_EQ(ModeOf(dir / "share"), 0700u);
  EXPECT_EQ(ModeOf(dataDir), 0700u);
  EXPECT_EQ(ModeOf(dataDir / PrefsStore::kFileName), 0600u);
}

TEST(PrefsStore, KeysAreStoredVerbatim) {
  // Quotes, SQL, wildcards and control characters would betray a key pasted into a statement or
  // matched as a pattern. The pairs that differ in case or in a space must stay separate rows. The
  // nul key passes its length, 10, because a string built from the bare literal would stop after
  // "nul".
  const std::vector<std::string> keys = {
      "it's", "\"quoted\"",  "'); DROP TABLE prefs; --", "%_*?[]",          "a\nb",   std::string("nul\0inside", 10),
      "",     "Schlüssel ✓", "PurchasedSkin_3",          "purchasedskin_3", " Level", "Level ",
  };
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  {
    PrefsStore::OpenReport report;
    auto store = OpenAt(file, report);
    // Each key gets its own value, 0, 10, 20 and so on, so two keys merged into one row show up as
    // a wrong value as well as a wrong count.
    for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int32_t>(i) * 10);
  }
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  EXPECT_EQ(report.loadedValues, static_cast<int>(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int32_t>(i) * 10) << keys[i];
  // Only " Level" and "Level " were written. Finding "Level" would mean that keys get trimmed.
  EXPECT_FALSE(store->HasKey("Level"));
  // A key that looks like SQL is deleted as plain text, and its neighbours stay.
  store->DeleteKey("'); DROP TABLE prefs; --");
  EXPECT_TRUE(store->HasKey("it's"));
}

// Each of these is a file where the profile should be that cannot be read as one.
struct DamagedCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  // Puts the damaged item at the given path, which does not exist yet. It runs before the store
  // under test opens.
  std::function<void(const fs::path&)> make;
};

// Leaves a closed, valid profile with the given number of rows. The 40 padding characters make the
// file grow: 400 keys take 18,690 bytes for the keys alone, enough to span several pages. With 0
// values the table exists but is empty.
void MakeStore(const fs::path& file, int values) {
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  for (int i = 0; i < values; ++i) store->SetInt("Key_" + std::to_string(i) + std::string(40, 'x'), i);
}

const DamagedCase kDamaged[] = {
    {"RandomBytes",
     [](const fs::path& file) {
       // The fixed seed gives the same bytes on every run, so a failure can be repeated.
       std::mt19937 random(7);
       std::string bytes(8192, '\0');
       for (char& c : bytes) c = static_cast<char>(random());
       WriteBytes(file, bytes);
     }},
    {"Text", [](const fs::path& file) { WriteBytes(file, "Level=3\nCoin=100\n"); }},
    {"TruncatedHeader",
     [](const fs::path& file) {
       // The cut falls inside SQLite's 100-byte header: the signature at the start is still there,
       // but the rest of the header is not.
       MakeStore(file, 5);
       fs::resize_file(file, 50);
     }},
    {"TruncatedPages",
     [](const fs::path& file) {
       // Here the header survives and still looks right, but half of the pages it counts are gone.
       MakeStore(file, 400);
       fs::resize_file(file, fs::file_size(file) / 2);
     }},
    {"OtherTables",
     [](const fs::path& file) {
       // A sound SQLite database that belongs to something else. Being readable is not enough to
       // count as a profile.
       Sql(file, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
     }},
    {"PrefsBesideOtherTables",
     [](const fs::path& file) {
       // The prefs table has the right shape, so it is the extra table alone that makes this file
       // invalid.
       Sql(file,
           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
           "CREATE TABLE extra(x);");
     }},
    {"PrefsOfAnotherShape",
     [](const fs::path& file) { Sql(file, "CREATE TABLE prefs(key TEXT, value TEXT, note TEXT);"); }},
    {"Directory",
     [](const fs::path& file) {
       // The directory is not empty, so the test can check that its content moves along with it.
       fs::create_directories(file / "inside");
       WriteBytes(file / "inside" / "x", "x");
     }},
};

// Holds no state of its own. It just hands each entry of kDamaged to the test below.
class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, IsMovedAsideAndAFreshProfileStarts) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  GetParam().make(file);
  // Taken before the open, since afterwards a fresh regular file stands at this path and the
  // original is elsewhere.
  const bool wasDirectory = fs::is_directory(file);
  const std::string original = wasDirectory ? std::string() : ReadBytes(file);

  LogCapture log;
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  ASSERT_EQ(report.outcome, Outcome::Replaced) << (report.warnings.empty() ? "" : report.warnings.front());
  EXPECT_TRUE(store->IsPersistent());
  const fs::path aside = dir / (std::string(PrefsStore::kFileName) + ".broken-20260101T000000Z");
  // The report must name the place where the file really went, as the user is told that path in
  // the warning.
  EXPECT_EQ(report.movedAside, aside);
  if (wasDirectory)
    EXPECT_TRUE(fs::exists(aside / "inside" / "x"));
  else
    EXPECT_EQ(ReadBytes(aside), original);
  // One warning in the report and one line in the log: the same event must not be told twice.
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("is not a valid profile"), std::string::npos) << report.warnings[0];
  EXPECT_NE(report.warnings[0].find(aside.string()), std::string::npos) << report.warnings[0];
  EXPECT_EQ(log.Count("is not a valid profile"), 1);
  // Nothing is guessed from unreadable content. The Text case holds "Level=3", which must not turn
  // into a value.
  EXPECT_FALSE(store->HasKey("Level"));

  // The replacement has to be a normal profile: it saves, and the next open finds it valid instead
  // of moving it aside again.
  store->SetInt("Level", 4);
  store.reset();
  store = OpenAt(file, report);
  EXPECT_EQ(report.outcome, Outcome::Opened);
  EXPECT_EQ(store->GetInt("Level", 1), 4);
}

INSTANTIATE_TEST_SUITE_P(PrefsStore, DamagedFile, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// More in the file than the game puts there, beside an intact prefs table: the file is moved aside as
// before, and the fresh profile starts with its values instead of level 1 and no gold.
TEST(PrefsStore, AnUnexpectedButReadableProfileKeepsItsValues) {
  // Each entry is applied to its own new profile. All of them leave the key and value columns
  // readable, which is what lets the values be carried over.
  const char* extras[] = {
      "CREATE INDEX by_value ON prefs(value);",
      "CREATE VIEW levels AS SELECT * FROM prefs WHERE key = 'Level';",
      "CREATE TRIGGER no_deletes BEFORE DELETE ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;",
      "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('hello');",
      "ALTER TABLE prefs ADD COLUMN note TEXT;",
  };
  for (const char* extra : extras) {
    SCOPED_TRACE(extra);
    TempDir dir;
    const fs::path file = dir / PrefsStore::kFileName;
    {
      PrefsStore::OpenReport report;
      auto store = OpenAt(file, report);
      store->SetInt("Level", 9);
      store->SetInt("Coin", 250);
      store->SetInt("PurchasedSkin_2", 1);
    }
    Sql(file, extra);
    // The columns are named because the last extra adds a third one, and an INSERT of two bare
    // values would then fail.
    Sql(file, "INSERT INTO prefs(key, value) VALUES('Sound', 'loud');");  // one tampered row among them
    // Read after both edits and before the open, so it is exactly what has to turn up under the
    // moved-aside name.
    const std::string original = ReadBytes(file);

    LogCapture log;
    PrefsStore::OpenReport report;
    auto store = OpenAt(file, report);
    ASSERT_EQ(report.outcome, Outcome::Replaced);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("Level", 1), 9);
    EXPECT_EQ(store->GetInt("Coin", 0), 250);
    EXPECT_EQ(store->GetInt("PurchasedSkin_2", 0), 1);
    EXPECT_FALSE(store->HasKey("Sound"));
    EXPECT_EQ(log.Count("is not a valid profile"), 1);
    // Level, Coin and PurchasedSkin_2. The Sound row holds text and is neither carried over nor
    // counted.
    EXPECT_EQ(log.Count("started a fresh profile with its 3 values"), 1);
    EXPECT_EQ(ReadBytes(report.movedAside), original) << "the original is kept aside as it was";

    store->SetInt("Level", 10);
    store.reset();
    store = OpenAt(file, report);
    // Opened, not Replaced: the extra object stayed behind in the old file and was not copied into
    // the fresh one.
    EXPECT_EQ(report.outcome, Outcome::Opened);
    EXPECT_EQ(store->GetInt("Level", 1), 10);
    EXPECT_EQ(store->GetInt("Coin", 0), 250);
  }
}

TEST(PrefsStore, SecondDamagedFileWithTheSameStampGetsItsOwnName) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  PrefsStore::OpenReport report;
  for (const char* text : {"first", "second"}) {
    WriteBytes(file, text);
    // The open fills the report before the outcome is read, and a null store counts as InMemory
    // and fails the check. The temporary store is gone at the end of the statement, so the next
    // round can overwrite the file.
    ASSERT_EQ(OpenAt(file, report) ? report.outcome : Outcome::InMemory, Outcome::Replaced);
  }
  const std::string base = file.string() + ".broken-20260101T000000Z";
  // The first file keeps the plain name and its content. The later one gets "-2" instead of
  // overwriting it.
  EXPECT_EQ(ReadBytes(base), "first");
  EXPECT_EQ(ReadBytes(base + "-2"), "second");
}

TEST(PrefsStore, TamperedValuesReadAsTheDefault) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  MakeStore(file, 0);
  // Seven rows, two of them usable. Cut to 32 bits, 4294967296 would read as 0 and -2147483649 as
  // 2147483647, so the range has to be checked before narrowing. SQLite keeps 'loud' as text and
  // 0.5 as a real even in an INTEGER column. 'Fine' sits exactly on the upper limit and must be
  // accepted.
  Sql(file,
      "INSERT INTO prefs VALUES('Coin', 4294967296), ('Level', -2147483649), ('Sound', 'loud'), ('Haptic', 0.5),"
      " (x'4B6579', 1), (42, 2), ('Fine', 2147483647)");
  LogCapture log;
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  ASSERT_EQ(report.outcome, Outcome::Opened);
  EXPECT_EQ(report.loadedValues, 2);
  EXPECT_EQ(report.ignoredValues, 5);
  EXPECT_EQ(store->GetInt("Fine", 0), INT32_MAX);
  EXPECT_EQ(store->GetInt("42", 0), 2);  // the column's text affinity made the number a text key
  EXPECT_FALSE(store->HasKey("Key"));    // a blob key is not the text key "Key"
  for (const char* key : {"Coin", "Level", "Sound", "Haptic"}) {
    EXPECT_FALSE(store->HasKey(key)) << key;
    // The odd default 99 shows that a rejected row acts as if the key were absent, not as 0.
    EXPECT_EQ(store->GetInt(key, 99), 99) << key;
    // Each rejected key is named in the log, and just once.
    EXPECT_EQ(log.Count(std::string("\"") + key + "\""), 1) << key;
  }
  EXPECT_TRUE(log.Contains("outside the 32-bit range"));

  // Writing a tampered key replaces the bad row.
  store->SetInt("Coin", 10);
  store->DeleteKey("Sound");
  store.reset();
  store = OpenAt(file, report);
  EXPECT_EQ(store->GetInt("Coin", 0), 10);
  // Of the five bad rows, Coin was overwritten and Sound deleted. Level, Haptic and the blob key
  // remain.
  EXPECT_EQ(report.ignoredValues, 3);
}

TEST(PrefsStore, AHugeOrHostileValueIsQuotedCutAndEscaped) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  MakeStore(file, 0);
  // A 2 MB text value under "Coin", and a key of 100,000 bytes with a terminal escape in it.
  Sql(file,
      "INSERT INTO prefs VALUES('Coin', printf('%.*c', 2000000, 'g')), "
      "(char(27) || '[31m' || printf('%.*c', 100000, 'k'), 'x')");
  LogCapture log;
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  EXPECT_EQ(report.ignoredValues, 2);
  ASSERT_EQ(report.warnings.size(), 2u);
  for (const std::string& warning : report.warnings) {
    // Before the fix the whole value was in the line (a 2 MB warning, cut only by the log's own limit).
    EXPECT_LT(warning.size(), 1200u) << warning.substr(0, 200);
    EXPECT_NE(warning.find("characters cut"), std::string::npos) << warning.substr(0, 200);
    EXPECT_EQ(warning.find('\x1b'), std::string::npos) << "no escape reaches the terminal";
  }
  EXPECT_NE(report.warnings[0].find("profile value of \"Coin\" is not an integer (ggg"), std::string::npos);
  EXPECT_NE(report.warnings[1].find("\\x1b[31mkkk"), std::string::npos) << report.warnings[1].substr(0, 200);
}

TEST(PrefsStore, SymlinkedProfileIsUsedWhereItPoints) {
  TempDir dir;
  const fs::path target = dir / "elsewhere.sqlite";
  MakeStore(target, 0);
  const fs::path link = dir / PrefsStore::kFileName;
  fs::create_symlink(target, link);
  {
    PrefsStore::OpenReport report;
    auto store = OpenAt(link, report);
    EXPECT_EQ(report.outcome, Outcome::Opened);
    store->SetInt("Level", 6);
  }
  // Writing must go through the link. Replacing the link with a new file would cut off the place
  // the user pointed it to.
  EXPECT_TRUE(fs::is_symlink(link));
  PrefsStore::OpenReport report;
  // Opened by its real path, so the value is known to be in the target itself.
  EXPECT_EQ(OpenAt(target, report)->GetInt("Level", 1), 6);
}

TEST(PrefsStore, EmptyFileIsAFreshProfile) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  // SQLite takes a file of zero length as an empty database, so this counts as new, not as
  // damaged, and nothing is moved aside.
  WriteBytes(file, "");
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  EXPECT_EQ(report.outcome, Outcome::Created);
  EXPECT_TRUE(report.movedAside.empty());
  store->SetInt("Level", 2);
  store.reset();
  EXPECT_EQ(OpenAt(file, report)->GetInt("Level", 1), 2);
}

TEST(PrefsStore, LogLeftWithoutItsProfileIsNotReplayed) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  // SQLite looks for its write-ahead log under the database's name plus "-wal". This one has no
  // database beside it and must not feed into the new one.
  WriteBytes(file.string() + "-wal", std::string(4096, 'w'));
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  EXPECT_EQ(report.outcome, Outcome::Created);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("left without its profile"), std::string::npos);
  store->SetInt("Level", 5);
  store.reset();
  // The new profile works normally, and the next open no longer finds it new.
  EXPECT_EQ(OpenAt(file, report)->GetInt("Level", 1), 5);
  EXPECT_EQ(report.outcome, Outcome::Opened);
}

TEST(PrefsStore, DirectoryThatCannotBeCreatedPlaysWithoutSaving) {
  TempDir dir;
  // A plain file in the middle of the path makes creating the directory fail for root too, which a
  // permission bit would not.
  WriteBytes(dir / "plainfile", "not a folder");
  const fs::path file = dir / "plainfile" / "emberfrost" / PrefsStore::kFileName;
  LogCapture log;
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  EXPECT_EQ(report.outcome, Outcome::InMemory);
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_TRUE(log.Contains("playing without saving"));
  store->SetInt("Level", 3);
  // Without a file the store still works as a store for the length of the run.
  EXPECT_EQ(store->GetInt("Level", 1), 3);
  EXPECT_EQ(ReadBytes(dir / "plainfile"), "not a folder");
}

TEST(PrefsStore, NoDataDirectoryPlaysWithoutSaving) {
  PrefsStore::OpenReport report;
  // An empty path means there is nowhere to save, which is a normal way to run and not an error.
  auto store = OpenAt(fs::path(), report);
  EXPECT_EQ(report.outcome, Outcome::InMemory);
  EXPECT_FALSE(store->IsPersistent());
}

// The child reports what it saw as "outcome persistent level files" on one line.
std::string DescribeReadOnlyOpen(const fs::path& file) {
  // Runs in the forked child, where a failed EXPECT would not reach the parent's results.
  // Everything seen is therefore returned as text for the parent to compare.
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  // Written without a file to hold it, then read back below, to show that changes still work in
  // memory.
  store->SetInt("Coin", 77);
  const bool warned =
      !report.warnings.empty() && report.warnings[0].find("playing without saving") != std::string::npos;
  return std::to_string(static_cast<int>(report.outcome)) + " " + std::to_string(store->IsPersistent()) + " " +
         std::to_string(store->GetInt("Level", 1)) + " " + std::to_string(store->GetInt("Coin", 0)) + " " +
         std::to_string(warned);
}

TEST(PrefsStore, ReadOnlyDirectoryPlaysWithoutSaving) {
  TempDir dir;
  // The child may run as another user, who needs the execute bit on the parent folder to reach
  // anything inside it.
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path readOnly = dir / "ro";
  fs::create_directory(readOnly);
  const auto out = testing::RunUnprivileged(
      [&](uid_t uid, gid_t gid) {
        // Done in the parent, which still has the rights for it. The child then owns the
        // directory, so the missing write bit is what stops it and not a foreign owner.
        ASSERT_EQ(::chown(readOnly.c_str(), uid, gid), 0);
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
      },
      [&] { return DescribeReadOnlyOpen(readOnly / PrefsStore::kFileName); });
  ASSERT_TRUE(out.has_value());
  // Not persistent, Level at its default of 1, Coin 77 from memory, and warned.
  EXPECT_EQ(*out, std::to_string(static_cast<int>(Outcome::InMemory)) + " 0 1 77 1");
  EXPECT_FALSE(fs::exists(readOnly / PrefsStore::kFileName));
}

TEST(PrefsStore, ReadOnlyDirectoryStillReadsTheProfile) {
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path readOnly = dir / "ro";
  const fs::path file = readOnly / PrefsStore::kFileName;
  {
    // The store creates the "ro" directory itself while it may still write there.
    PrefsStore::OpenReport report;
    auto store = OpenAt(file, report);
    store->SetInt("Level", 12);
    store->SetInt("Coin", 5);
  }
  // Taken once the store is closed, to compare with the file after the child's run.
  const std::string before = ReadBytes(file);
  const auto out = testing::RunUnprivileged(
      [&](uid_t uid, gid_t gid) {
        ASSERT_EQ(::chown(readOnly.c_str(), uid, gid), 0);
        ASSERT_EQ(::chown(file.c_str(), uid, gid), 0);
        fs::permissions(file, fs::perms::owner_read);
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
      },
      [&] { return DescribeReadOnlyOpen(file); });
  ASSERT_TRUE(out.has_value());
  // Level 12 was read from the file. Coin is 77, the child's own change, and not the 5 that was
  // saved.
  EXPECT_EQ(*out, std::to_string(static_cast<int>(Outcome::InMemory)) + " 0 12 77 1");
  // The 77 stayed in memory: the file is the same byte for byte.
  EXPECT_EQ(ReadBytes(file), before);
}

// Another program holds the write lock: the game neither waits for it nor stops saving. The changes
// stay pending and the file catches up in one go once the lock is gone.
TEST(PrefsStore, ALockedProfileKeepsChangesPendingAndCatchesUpOnceFree) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  // Both keys are on disk before the lock, so an update and a deletion of existing rows are among
  // the pending changes.
  store->SetInt("Level", 1);
  store->SetInt("Sound", 1);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock right away. A plain BEGIN would take it at the first write, and
  // the store's writes would go through.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  const auto before = std::chrono::steady_clock::now();
  store->SetInt("Level", 2);
  // Loose on purpose: before, the write waited 2 s for the lock; now it waits a few milliseconds.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  store->SetInt("Coin", 9);
  // The third pending change, after Level = 2 and Coin = 9. A deletion has to be remembered just
  // like a value.
  store->DeleteKey("Sound");
  EXPECT_TRUE(store->IsPersistent()) << "saving goes on";
  EXPECT_TRUE(store->HasPendingWrites());
  EXPECT_FALSE(store->RetryPendingWrites()) << "still locked";
  // Reads give the new value while the file still holds the old one.
  EXPECT_EQ(store->GetInt("Level", 0), 2);
  // Three changes and one retry have failed by now, yet the log must not fill with a warning for
  // each.
  EXPECT_EQ(log.CountAtLeast(LogLevel::Warn), 1) << "one warning for the stretch of failed writes";
  EXPECT_TRUE(log.Contains("could not save \"Level\" = 2 yet"));
  // Gives up the lock without having changed anything, so the file still holds Level 1 and Sound 1
  // when the retry starts.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_TRUE(store->RetryPendingWrites());
  EXPECT_FALSE(store->HasPendingWrites());
  EXPECT_TRUE(log.Contains("saved again (3 changes caught up)"));
  store->SetInt("Haptic", 0);  // and later writes go straight through again
  store.reset();
  store = OpenAt(file, report);
  EXPECT_EQ(store->GetInt("Level", 0), 2);
  EXPECT_EQ(store->GetInt("Coin", 0), 9);
  EXPECT_FALSE(store->HasKey("Sound"));
  EXPECT_EQ(store->GetInt("Haptic", 1), 0);
}

TEST(PrefsStore, ChangesPendingWhenTheStoreClosesGetALastTry) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetInt("Level", 5);
  // If the change had been saved already, the rest of the test would prove nothing.
  ASSERT_TRUE(store->HasPendingWrites());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // No retry was asked for, so closing the store is what has to write the change.
  store.reset();
  store = OpenAt(file, report);
  EXPECT_EQ(store->GetInt("Level", 0), 5);
}

// A write that fails for another reason than a lock still stops saving for the rest of the run.
TEST(PrefsStore, AWriteThatFailsForGoodStopsSaving) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  store->SetInt("Level", 1);
  // The table goes from under the store: every write to it fails with an error no wait can mend.
  Sql(file, "DROP TABLE prefs;");
  LogCapture log;
  store->SetInt("Level", 2);
  EXPECT_EQ(store->GetInt("Level", 0), 2);
  EXPECT_FALSE(store->IsPersistent());
  // The failed change is not kept for a retry. Pending is for locks, which go away.
  EXPECT_FALSE(store->HasPendingWrites());
  EXPECT_TRUE(log.Contains("playing without saving from now on"));
}

// A header whose write version marks the file read-only: found at open, like an unwritable file, and
// its values are read; before, the first save failed and the run went on unsaved without a word.
TEST(PrefsStore, AHeaderMarkedReadOnlyIsFoundAtOpen) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  {
    PrefsStore::OpenReport report;
    auto store = OpenAt(file, report);
    store->SetInt("Level", 6);
    store->SetInt("Coin", 70);
  }
  std::string bytes = ReadBytes(file);
  // Makes sure that the header bytes at offsets 18 and 19, the write and read versions, are there
  // before one is changed.
  ASSERT_GT(bytes.size(), 19u);
  // Only the write version is raised beyond what SQLite knows. The read version next to it is left
  // alone, so the content can still be read.
  bytes[18] = static_cast<char>(0xff);
  WriteBytes(file, bytes);

  LogCapture log;
  PrefsStore::OpenReport report;
  auto store = OpenAt(file, report);
  EXPECT_EQ(report.outcome, Outcome::InMemory);
  EXPECT_FALSE(store->IsPersistent());
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("its header marks it read-only"), std::string::npos) << report.warnings[0];
  EXPECT_EQ(store->GetInt("Level", 0), 6);
  EXPECT_EQ(store->GetInt("Coin", 0), 70);
  store->SetInt("Level", 7);
  // Closed first, so that a write made while closing would show up in the comparison too.
  store.reset();
  EXPECT_EQ(ReadBytes(file), bytes);
}

TEST(PrefsStore, InMemoryStoreIsNotPersistent) {
  auto store = PrefsStore::InMemory();
  EXPECT_FALSE(store->IsPersistent());
  store->SetInt("Level", 3);
  EXPECT_TRUE(store->HasKey("Level"));
  // Clearing must work in memory alone, with no file behind it.
  store->DeleteAll();
  EXPECT_EQ(store->GetInt("Level", 1), 1);
}

TEST(PrefsStore, KilledWriterNeverLosesAnAcknowledgedWrite) {
  TempDir dir;
  // Twenty rounds in which a child writes and is killed at a random moment, after which the store
  // is opened and compared with the writes the child had reported. The fixed seed repeats the same
  // waits, though the exact moment of the kill still varies with timing.
  const auto result = testing::RunKillLoop(dir / PrefsStore::kFileName, 20, 20260101);
  EXPECT_EQ(result.kills, 20);
  // A round may kill the child before its first write. If that happened in all of them, the loop
  // would pass without testing anything.
  EXPECT_GT(result.acknowledged, 0);
  for (const std::string& failure : result.failures) ADD_FAILURE() << failure;
  // The loop checks the outcome of the parent's opens but not of the child's. A profile that a
  // child had moved aside would be found here.
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos) << entry.path();
}

// --- Data directory ------------------------------------------------------------------------------------

struct DataDirCase {
  const char* name;
  // Unset means that the option was not given. An empty string is given but must count as unset
  // too.
  std::optional<std::string> cli;
  // The variables the lookup will find. A name that is not in the map is reported as unset.
  std::map<std::string, std::string> env;
  const char* expected;
};

class DataDir : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(DataDir, FollowsThePrecedence) {
  const DataDirCase& c = GetParam();
  const EnvLookup env = [&](const char* name) -> std::optional<std::string> {
    const auto it = c.env.find(name);
    // The optional is spelled out because nullopt and a plain string have no common type for the
    // conditional.
    return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  EXPECT_EQ(ResolveDataDir(c.cli, env), fs::path(c.expected));
}

// All sources at once, with different paths, so the result shows which one won.
const std::map<std::string, std::string> kAllVars = {
    {"EMBERFROST_DATA_DIR", "/env/dir"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};

// The cases step down the precedence by removing the winner each time. A directory named on the
// command line or in its own variable is used as it is, while XDG_DATA_HOME and HOME get a
// subfolder added. A relative path is kept from the command line but skipped in XDG_DATA_HOME, so
// "rel/data" falls through to HOME. With no source left the result is an empty path.
INSTANTIATE_TEST_SUITE_P(
    PrefsStore, DataDir,
    ::testing::Values(DataDirCase{"CommandLineFirst", "/cli/dir", kAllVars, "/cli/dir"},
                      DataDirCase{"ThenEnvironment", std::nullopt, kAllVars, "/env/dir"},
                      DataDirCase{
                          "ThenXdg", std::nullopt, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/xdg/emberfrost"},
                      DataDirCase{"ThenHome", std::nullopt, {{"HOME", "/home/p"}}, "/home/p/.local/share/emberfrost"},
                      DataDirCase{"EmptyValuesAreUnset",
                                  std::string(),
                                  {{"EMBERFROST_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
                                  "/h/.local/share/emberfrost"},
                      DataDirCase{"RelativeXdgIsIgnored",
                                  std::nullopt,
                                  {{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/h"}},
                                  "/h/.local/share/emberfrost"},
                      DataDirCase{"RelativeCommandLineKept", "saves", kAllVars, "saves"},
                      DataDirCase{"NothingKnown", std::nullopt, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
