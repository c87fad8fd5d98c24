// Where the game keeps what it can build again (navigation meshes): never among the player's files.
#include "app/EngineSetup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace emberfrost::app {
namespace {

// Each case passes its own map in place of the process environment, so the result does not depend
// on the machine running the test.
TEST(CacheDir, TheEnvironmentPicksTheFolderInOrder) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string folder;
  } cases[] = {
      {"own variable first", {{"EMBERFROST_CACHE_DIR", "/c"}, {"XDG_CACHE_HOME", "/x"}, {"HOME", "/h"}}, "/c"},
      {"own variable set empty: nowhere", {{"EMBERFROST_CACHE_DIR", ""}, {"HOME", "/h"}}, ""},
      {"XDG cache folder", {{"XDG_CACHE_HOME", "/x"}, {"HOME", "/h"}}, "/x/emberfrost"},
      {"a relative XDG folder is ignored", {{"XDG_CACHE_HOME", "x"}, {"HOME", "/h"}}, "/h/.cache/emberfrost"},
      {"home", {{"HOME", "/h"}}, "/h/.cache/emberfrost"},
      {"nothing: nowhere", {}, ""},
  };
  for (const Case& c : cases) {
    // An absent variable gives nullopt and one set empty gives an empty string. The second case
    // needs that difference: the empty EMBERFROST_CACHE_DIR ends the search with an empty path,
    // although HOME is set.
    const auto lookup = [&c](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(ResolveCacheDir(lookup).string(), c.folder) << c.name;
  }
}

}  // namespace
}  // namespace emberfrost::app
