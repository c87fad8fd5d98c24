// The AI's shuffle: one key per entry, in list order, and the list ordered by key with equal keys
// keeping their order.
#include "ai/AiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace emberfrost::testing {

TEST(AiDraws, ShuffleOrdersByKeyAndKeepsTheOrderOfEqualKeys) {
  struct Case {
    std::deque<uint64_t> keys;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> list = {"a", "b", "c", "d", "e"};
  const Case cases[] = {
      {{5, 4, 3, 2, 1}, {"e", "d", "c", "b", "a"}},
      {{7, 7, 7, 7, 7}, {"a", "b", "c", "d", "e"}},
      {{4, 4, 1, 4, 0}, {"e", "c", "a", "b", "d"}},
      {{UINT64_MAX, 0, UINT64_MAX, 0, 9}, {"b", "d", "e", "a", "c"}},
  };
  for (const Case& c : cases) {
    ScriptedDraws draws;
    draws.keys = c.keys;
    std::vector<std::string> items = list;
    draws.Shuffle(items);
    EXPECT_EQ(items, c.expected);
    EXPECT_EQ(draws.keyDraws, 5);
  }
}

}  // namespace emberfrost::testing
