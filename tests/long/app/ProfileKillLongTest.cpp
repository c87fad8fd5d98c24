// SIGKILL at random moments while the game changes the profile, a thousand times (EMBERFROST_KILLS sets
// another count). After each kill the store opens as a valid profile and every key holds a value that
// was written: its last acknowledged value, or the one the interrupted change was writing.
//  - Components: a child process drives the profile, the settings and the cosmetic catalogue (gold,
//    levels, purchases, switches, selections) with a seeded list of changes and acknowledges each one
//    once it has returned; the parent follows the same list with the rules of those components.
//  - The whole game: the program plays levels with the autopilot (--ads mixed) and is killed; its report
//    lines acknowledge the stored level and gold.
#include "core/ApplicationManager.h"
#include "core/GameSettings.h"
#include "core/ProfileFixture.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace emberfrost {
namespace {

using platform::PrefsStore;
using platform::testing::TempDir;
using State = std::map<std::string, int32_t>;  // a key absent from the map is absent from the store

// Unset, non-numeric, zero or negative text gives the default of 1000, because atoi returns 0 for
// text that is no number; "25" gives 25. The tests call this for the loop bound and again for the
// expected kill count, so the variable must not change during a run.
int Kills() {
  const char* text = std::getenv("EMBERFROST_KILLS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 1000;
}

// The fallback plays the part of the component's default for a key that was not stored yet: on an
// empty state "Level" with fallback 1 reads as 1.
int32_t Get(const State& s, const std::string& key, int32_t fallback) {
  const auto it = s.find(key);
  return it == s.end() ? fallback : it->second;
}

// --- The components' changes and their rules -----------------------------------------------------

ShopData Catalogue() {
  // The parent and the child both use this one catalogue, so prices and IDs in the model match
  // what the components see.
  ShopData shop;
  auto skin = [](int id, int level, int price, bool rewardedOnly) {
    SkinItemData s;
    s.sprite = "skin_" + std::to_string(id);
    s.ID = id;
    s.level = level;
    s.price = price;
    s.isOnlyForShopRewarded = rewardedOnly;
    return s;
  };
  // The position in the list is not the ID: position 0 is skin -1 and position 3 is skin 2 at 120
  // gold. Purchases are drawn by position and the keys are built from the ID.
  shop.skinItems = {skin(-1, 0, 0, false), skin(0, 3, 50, false), skin(1, 4, 0, true), skin(2, 6, 120, false)};
  // Trails get no price here, and their position equals their ID.
  for (int id = 0; id < 3; ++id) {
    TrailItemData t;
    t.sprite = "trail_" + std::to_string(id);
    t.ID = id;
    shop.trailItems.push_back(t);
  }
  return shop;
}

struct Change {
  enum class Kind {
    SetGold,
    LevelCompleted,
    PurchaseGold,
    Sound,
    Haptic,
    PurchaseSkin,
    PurchaseTrail,
    SelectSkin,
    SelectTrail
  };
  Kind kind;
  int value = 0;  // gold, price, item position or ID
  bool flag = false;
};

// The same seed and count give the same list within one build, so a failing round can be drawn
// again from its number.
std::vector<Change> Changes(uint32_t seed, int count) {
  std::mt19937 random(seed);
  std::vector<Change> out;
  for (int i = 0; i < count; ++i) {
    // The range 0 to 8 covers the nine kinds by their order in the enum; a tenth kind would need
    // the upper bound raised, or it would not be drawn.
    Change c{static_cast<Change::Kind>(std::uniform_int_distribution<int>(0, 8)(random))};
    c.flag = random() % 2 == 0;
    switch (c.kind) {
      // Negative balances are drawn on purpose as well, and the model expects them to be stored
      // unchanged.
      case Change::Kind::SetGold: c.value = std::uniform_int_distribution<int>(-50, 400)(random); break;
      case Change::Kind::PurchaseGold: c.value = std::uniform_int_distribution<int>(0, 200)(random); break;
      case Change::Kind::PurchaseSkin: c.value = std::uniform_int_distribution<int>(0, 3)(random); break;
      case Change::Kind::PurchaseTrail: c.value = std::uniform_int_distribution<int>(0, 2)(random); break;
      // IDs 3 to 5 are not in the catalogue. A selection is expected to be stored as given,
      // without a check against the items.
      case Change::Kind::SelectSkin:
      case Change::Kind::SelectTrail: c.value = std::uniform_int_distribution<int>(-1, 5)(random); break;
      default: break;
    }
    out.push_back(c);
  }
  return out;
}

// What a change writes, by the rules of the profile, the settings and the catalogue.
void Model(const Change& c, const ShopData& shop, State& s) {
  // The balance is read before the change, since both kinds of gold purchase need the old amount;
  // a missing key counts as 0.
  const int32_t gold = Get(s, "Coin", 0);
  switch (c.kind) {
    case Change::Kind::SetGold: s["Coin"] = c.value; break;
    case Change::Kind::LevelCompleted: {
      // A missing level counts as 1, so the first completion writes 2. At the largest int32_t the
      // level stays where it is, as adding one would overflow.
      const int32_t level = std::max(Get(s, "Level", 1), 1);
      s["Level"] = level < std::numeric_limits<int32_t>::max() ? level + 1 : level;
      break;
    }
    case Change::Kind::PurchaseGold:
      // A balance equal to the price is enough: 50 minus 50 stores 0. With too little gold nothing
      // is written, so an absent key stays absent.
      if (gold >= c.value) s["Coin"] = gold - c.value;
      break;
    case Change::Kind::Sound: s["Sound"] = c.flag ? 1 : 0; break;
    case Change::Kind::Haptic: s["Haptic"] = c.flag ? 1 : 0; break;
    case Change::Kind::PurchaseSkin: {
      const SkinItemData& item = shop.skinItems[static_cast<size_t>(c.value)];
      // With 60 gold and position 1 (ID 0, price 50) a paid purchase leaves Coin 10,
      // PurchasedSkin_0 1 and SelectedSkin_ 0. With 40 gold it stops before touching a key, so the
      // skin is neither owned nor selected.
      if (!c.flag) {
        if (gold < item.price) break;
        s["Coin"] = gold - item.price;
      }
      s["PurchasedSkin_" + std::to_string(item.ID)] = 1;
      s["SelectedSkin_"] = item.ID;
      break;
    }
    case Change::Kind::PurchaseTrail: {
      const TrailItemData& item = shop.trailItems[static_cast<size_t>(c.value)];
      // A trail purchase costs no gold and does not look at the flag.
      s["PurchasedTrail_" + std::to_string(item.ID)] = 1;
      s["SelectedTrail_"] = item.ID;
      break;
    }
    case Change::Kind::SelectSkin: s["SelectedSkin_"] = c.value; break;
    case Change::Kind::SelectTrail: s["SelectedTrail_"] = c.value; break;
  }
}

void Apply(const Change& c, testing::ProfileRun& run, CosmeticShopHelper& cosmetics, const ShopData& shop) {
  switch (c.kind) {
    case Change::Kind::SetGold: run.profile->SetGold(c.value); break;
    case Change::Kind::LevelCompleted: run.profile->LevelCompleted(); break;
    case Change::Kind::PurchaseGold: run.profile->PurchaseGold(c.value); break;
    case Change::Kind::Sound: run.settings->EnableSound(c.flag); break;
    case Change::Kind::Haptic: run.settings->EnableHaptic(c.flag); break;
    case Change::Kind::PurchaseSkin:
      cosmetics.PurchaseSkin(shop.skinItems[static_cast<size_t>(c.value)], c.flag);
      break;
    case Change::Kind::PurchaseTrail: cosmetics.PurchaseTrail(shop.trailItems[static_cast<size_t>(c.value)]); break;
    case Change::Kind::SelectSkin: cosmetics.SetSelectedSkin(c.value); break;
    case Change::Kind::SelectTrail: cosmetics.SetSelectedTrail(c.value); break;
  }
}

// The list bounds what the test can notice, because Reopen reads just these keys. With this
// catalogue there are 13: six fixed ones, four skins and three trails.
std::set<std::string> KnownKeys(const ShopData& shop) {
  std::set<std::string> keys{"Coin", "Level", "Sound", "Haptic", "SelectedSkin_", "SelectedTrail_"};
  for (const SkinItemData& s : shop.skinItems) keys.insert("PurchasedSkin_" + std::to_string(s.ID));
  for (const TrailItemData& t : shop.trailItems) keys.insert("PurchasedTrail_" + std::to_string(t.ID));
  return keys;
}

// Sums over the rounds of one test. The counters are what the test expects to be zero or large
// enough; the texts in failures explain them.
struct Figures {
  int kills = 0;
  int acknowledged = 0;
  int corruptStores = 0;
  int lostWrites = 0;   // a key that lost its acknowledged value
  int mixedValues = 0;  // a key holding a value that was never written there
  std::vector<std::string> failures;
};

// Opens the store after a kill and reads every known key; a store that does not open cleanly counts.
std::optional<State> Reopen(const std::filesystem::path& file, const std::set<std::string>& keys, Figures& f,
                            int round) {
  PrefsStore::OpenReport report;
  auto store = PrefsStore::Open(file, report, "kill");
  using Outcome = PrefsStore::OpenReport::Outcome;
  // Created passes too, since an early kill can come before there is a file. A store that vanished
  // later is still noticed, because its acknowledged keys are then missing. A single ignored value
  // counts as damage even if the file opened.
  if ((report.outcome != Outcome::Opened && report.outcome != Outcome::Created) || report.ignoredValues != 0) {
    ++f.corruptStores;
    f.failures.push_back("round " + std::to_string(round) + ": the store did not open cleanly" +
                         (report.warnings.empty() ? std::string() : ": " + report.warnings.front()));
    // Without a trusted state there is nothing to compare the next round with, so the callers end
    // their loop on this.
    return std::nullopt;
  }
  State s;
  // Absent keys are left out instead of being read as 0, so that a lost key differs from a stored
  // 0.
  for (const std::string& key : keys)
    if (store->HasKey(key)) s[key] = store->GetInt(key, 0);
  return s;
}

TEST(ProfileKillLong, ComponentsChangingTheProfileNeverLeaveATornOrLostValue) {
  platform::SetLogLevel(platform::LogLevel::Warn);
  TempDir dir;
  const std::filesystem::path file = dir / PrefsStore::kFileName;
  const ShopData shop = Catalogue();
  const std::set<std::string> keys = KnownKeys(shop);
  std::mt19937 random(14);
  State state;  // what the store holds between rounds
  Figures f;
  constexpr int kChangesPerRound = 20000;
  constexpr int32_t kReady = -1;

  for (int round = 0; round < Kills(); ++round) {
    const std::vector<Change> changes = Changes(static_cast<uint32_t>(round) * 7919u + 1u, kChangesPerRound);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      platform::SetLogLevel(platform::LogLevel::Off);
      testing::ProfileRun run(file);
      auto& cosmetics = run.engine.CreateObject("Match").AddComponent<CosmeticShopHelper>();
      cosmetics.shopData = &shop;
      if (::write(fds[1], &kReady, sizeof kReady) != static_cast<ssize_t>(sizeof kReady)) ::_exit(1);
      for (int32_t i = 0; i < kChangesPerRound; ++i) {
        Apply(changes[static_cast<size_t>(i)], run, cosmetics, shop);
        if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    // Anywhere from "still starting" to a few dozen changes in.
    const int waitFor = std::uniform_int_distribution<int>(0, 40)(random);
    const int extraMicros = std::uniform_int_distribution<int>(0, 3000)(random);
    int acks = 0;
    int32_t value = 0;
    while (acks < waitFor && ::read(fds[0], &value, sizeof value) == sizeof value) ++acks;
    std::this_thread::sleep_for(std::chrono::microseconds(extraMicros));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (::read(fds[0], &value, sizeof value) == sizeof value) ++acks;
    ::close(fds[0]);
    ++f.kills;
    const int done = std::max(acks - 1, 0);  // changes acknowledged (the first ack is "ready")
    f.acknowledged += done;

    // Before: the state once every acknowledged change is in; after: with the interrupted one as well.
    State before = state;
    if (acks > 0) before["PurchasedSkin_-1"] = 1;
    for (int i = 0; i < done; ++i) Model(changes[static_cast<size_t>(i)], shop, before);
    State after = before;
    if (acks == 0)
      after["PurchasedSkin_-1"] = 1;
    else
      Model(changes[static_cast<size_t>(done)], shop, after);

    const std::optional<State> stored = Reopen(file, keys, f, round);
    if (!stored) break;
    for (const std::string& key : keys) {
      const auto held = stored->find(key);
      const auto b = before.find(key);
      const auto a = after.find(key);
      auto same = [&](State::const_iterator x, const State& in) {
        return (x == in.end()) == (held == stored->end()) && (x == in.end() || x->second == held->second);
      };
      if (same(b, before) || same(a, after)) continue;
      const bool lost = held == stored->end() || (b != before.end() && a != after.end());
      ++(lost ? f.lostWrites : f.mixedValues);
      if (f.failures.size() < 20)
        f.failures.push_back("round " + std::to_string(round) + ": " + key + " holds " +
                             (held == stored->end() ? std::string("nothing") : std::to_string(held->second)) +
                             ", expected " + (b == before.end() ? std::string("nothing") : std::to_string(b->second)) +
                             (a == after.end() ? std::string() : " or " + std::to_string(a->second)));
    }
    state = *stored;
  }
  std::printf(
      "components: kills %d, acknowledged changes %d, corrupt stores %d, lost acknowledged writes %d, "
      "mixed values %d\n",
      f.kills, f.acknowledged, f.corruptStores, f.lostWrites, f.mixedValues);
  EXPECT_EQ(f.kills, Kills());
  EXPECT_GT(f.acknowledged, Kills());
  EXPECT_EQ(f.corruptStores, 0);
  EXPECT_EQ(f.lostWrites, 0);
  EXPECT_EQ(f.mixedValues, 0);
  for (const std::string& failure : f.failures) ADD_FAILURE() << failure;
}

// --- The whole game --------------------------------------------------------------------------------

struct Report {
  // The defaults match an empty store, so rounds before the first report compare correctly.
  int32_t storedLevel = 1;
  int32_t gold = 0;
};

// The complete report lines in `text` (a line cut by the kill is not one).
std::vector<Report> Reports(const std::string& text) {
  std::vector<Report> out;
  size_t start = 0;
  // A line counts once its newline has arrived; the rest after the last one is dropped.
  for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
    // With exceptions switched off, text that is not JSON gives a discarded value, which is no
    // object and is skipped below.
    const nlohmann::json j = nlohmann::json::parse(text.substr(start, end - start), nullptr, false);
    if (j.is_object() && j.contains("storedLevel") && j.contains("gold"))
      out.push_back({j["storedLevel"].get<int32_t>(), j["gold"].get<int32_t>()});
  }
  return out;
}

TEST(ProfileKillLong, TheGameKilledWhilePlayingKeepsEveryAcknowledgedLevelAndGold) {
  platform::SetLogLevel(platform::LogLevel::Warn);
  TempDir dir;
  const std::filesystem::path data = dir / "data";
  const std::set<std::string> keys{"Coin", "Level", "Sound", "Haptic", "SelectedSkin_", "SelectedTrail_"};
  std::mt19937 random(41);
  Figures f;
  int levelsReported = 0;
  Report acked;  // what the store must hold at least (levels and gold only grow while the autopilot plays)

  for (int round = 0; round < Kills(); ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string seed = std::to_string(round + 1);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      const int devNull = ::open("/dev/null", O_WRONLY);
      ::dup2(devNull, STDERR_FILENO);
      ::close(fds[0]);
      ::execl(EMBERFROST_BINARY, EMBERFROST_BINARY, "--headless", "--autoplay", "--levels", "1000000", "--ads", "mixed",
              "--json", "--log-level", "error", "--seed", seed.c_str(), "--data-dir", data.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400000)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 127) << "cannot run " << EMBERFROST_BINARY;
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    ++f.kills;
    const std::vector<Report> reports = Reports(output);
    levelsReported += static_cast<int>(reports.size());
    if (!reports.empty()) acked = reports.back();
    f.acknowledged += static_cast<int>(reports.size());

    const std::optional<State> stored = Reopen(data / PrefsStore::kFileName, keys, f, round);
    if (!stored) break;
    const int32_t level = Get(*stored, "Level", 1);
    const int32_t gold = Get(*stored, "Coin", 0);
    // The level may be one ahead (advanced, killed before its report), never behind.
    if (level < acked.storedLevel || gold < acked.gold) ++f.lostWrites;
    if (level > acked.storedLevel + 1) ++f.mixedValues;
    for (const char* key : {"Sound", "Haptic"})
      if (stored->count(key) && stored->at(key) != 0 && stored->at(key) != 1) ++f.mixedValues;
    if ((level < acked.storedLevel || gold < acked.gold || level > acked.storedLevel + 1) && f.failures.size() < 20)
      f.failures.push_back("round " + std::to_string(round) + ": stored level " + std::to_string(level) + ", gold " +
                           std::to_string(gold) + "; acknowledged level " + std::to_string(acked.storedLevel) +
                           ", gold " + std::to_string(acked.gold));
    acked = {level, gold};
  }
  std::printf(
      "game: kills %d, levels reported %d, stored level at the end %d, corrupt stores %d, lost acknowledged "
      "writes %d, values never written %d\n",
      f.kills, levelsReported, acked.storedLevel, f.corruptStores, f.lostWrites, f.mixedValues);
  EXPECT_EQ(f.kills, Kills());
  EXPECT_GT(levelsReported, 0);
  EXPECT_EQ(f.corruptStores, 0);
  EXPECT_EQ(f.lostWrites, 0);
  EXPECT_EQ(f.mixedValues, 0);
  for (const std::string& failure : f.failures) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace emberfrost
