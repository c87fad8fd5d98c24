// Options in the page's address become the command line's words, so the browser build checks them the
// same way the command line does.
#include "app/App.h"
#include "app/UrlOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emberfrost::app::UrlQueryArguments;
using Words = std::vector<std::string>;

TEST(UrlOptions, BecomeCommandLineWords) {
  const struct {
    const char* query;
    Words words;
  } cases[] = {
      {"", {}},
      {"?", {}},
      {"autoplay=1&levels=3&seed=5", {"--autoplay", "--levels", "3", "--seed", "5"}},
      {"?level=7&side=ice", {"--level", "7", "--side", "ice"}},
      {"autoplay", {"--autoplay"}},                          // a bare switch is on
      {"autoplay=0&dev=false&ads=skip", {"--ads", "skip"}},  // switched off: left out
      {"dev=YES&&side=fire&", {"--dev", "--side", "fire"}},  // empty pairs are skipped
      {"side=%66ire", {"--side", "fire"}},                   // %-escapes are decoded
      {"ads=no+fill", {"--ads", "no fill"}},                 // '+' is a space (rejected later by the parser)
  };
  for (const auto& c : cases) {
    std::string error;
    const auto page = UrlQueryArguments(c.query, error, /*devAllowed=*/true);
    ASSERT_TRUE(page) << c.query << ": " << error;
    EXPECT_EQ(page->words, c.words) << c.query;
    EXPECT_TRUE(error.empty()) << c.query;
  }
}

// The test options put the page on a throw-away profile; the player's own choices (a side, the ads'
// behaviour) and switches turned off do not.
TEST(UrlOptions, TestOptionsPlayOnAThrowAwayProfile) {
  const struct {
    const char* query;
    bool throwAway;
  } cases[] = {
      {"", false},
      {"side=ice&ads=skip", false},
      {"autoplay=0&dev=0", false},
      {"autoplay=1", true},
      {"level=1000000", true},
      {"levels=2", true},
      {"seed=9", true},
      {"dev=1", true},
      {"side=fire&seed=3", true},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto page = UrlQueryArguments(c.query, error, /*devAllowed=*/true);
    ASSERT_TRUE(page) << c.query << ": " << error;
    EXPECT_EQ(page->throwAwayProfile, c.throwAway) << c.query;
    EXPECT_FALSE(page->devIgnored) << c.query;
  }
}

TEST(UrlOptions, AReleasePageIgnoresDev) {
  std::string error;
  const auto page = UrlQueryArguments("dev=1&side=ice", error, /*devAllowed=*/false);
  ASSERT_TRUE(page) << error;
  EXPECT_EQ(page->words, (Words{"--side", "ice"}));
  EXPECT_TRUE(page->devIgnored);
  EXPECT_FALSE(page->throwAwayProfile);  // nothing of the test options is left
  const auto off = UrlQueryArguments("dev=0", error, /*devAllowed=*/false);
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->devIgnored);
}

TEST(UrlOptions, BadQueriesGiveOneMessageNamingTheKey) {
  const struct {
    const char* query;
    const char* mentions;
  } cases[] = {
      {"headless=1", "unknown option 'headless'"},     // not a page option
      {"data-dir=/etc", "unknown option 'data-dir'"},  // the folder is the page's own
      {"seed=1&seed=2", "'seed' twice"},
      {"levels=", "'levels' needs a value"},
      {"level", "'level' needs a value"},
      {"autoplay=maybe", "'autoplay' takes 1 or 0, got 'maybe'"},
      {"side=%6", "broken %-escape"},
      {"side=%zzice", "broken %-escape"},
      // Numbers in decimal digits only: the command line's parser would read 0x10 as 16.
      {"level=0x10", "'level' takes a whole number in decimal digits, got '0x10'"},
      {"level=4.5", "'level' takes a whole number in decimal digits, got '4.5'"},
      {"levels=+3", "'levels' takes a whole number"},
      {"seed=1e3", "'seed' takes a whole number"},
      {"level=-2", "'level' takes a whole number"},
      // A control character would end the word early once it is a C string ("fire" alone).
      {"side=fire%00ice", "'side' has a control character in its value 'fire\\x00ice'"},
      {"side=ice%0a", "'side' has a control character"},
      {"si%00de=ice", "option name with a control character"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(UrlQueryArguments(c.query, error, /*devAllowed=*/true)) << c.query;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.query << " gave: " << error;
  }
}

// The words go through the command line's parser: its checks of the values apply to the page too.
std::optional<int> Parse(const char* query, emberfrost::app::Options& options) {
  std::string error;
  auto page = UrlQueryArguments(query, error, /*devAllowed=*/true);
  EXPECT_TRUE(page) << query << ": " << error;
  if (!page) return -1;
  std::vector<std::string>& words = page->words;
  words.insert(words.begin(), "emberfrost");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  return emberfrost::app::ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(UrlOptions, ValuesAreCheckedByTheCommandLineParser) {
  emberfrost::app::Options good;
  EXPECT_FALSE(Parse("autoplay=1&levels=3&seed=5&side=fire&ads=watch&level=4", good));
  EXPECT_TRUE(good.autoplay);
  EXPECT_EQ(good.levels, 3);
  EXPECT_EQ(good.seed, 5u);
  EXPECT_EQ(good.side, "fire");
  EXPECT_EQ(good.level, 4);
  EXPECT_EQ(good.ads, "watch");

  testing::internal::CaptureStderr();
  for (const char* bad : {"levels=0", "side=water", "seed=99999999999999999999", "ads=no+fill"}) {
    emberfrost::app::Options options;
    EXPECT_EQ(Parse(bad, options), 2) << bad;
  }
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("--levels"), std::string::npos) << messages;
  EXPECT_NE(messages.find("--side"), std::string::npos) << messages;
}

}  // namespace
