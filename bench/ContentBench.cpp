// Content costs: parsing a level-sized file and reading every record of it through the cursor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/Content.h"
#include "platform/text/StringTable.h"

namespace {

namespace fs = std::filesystem;

// A layout with 400 objects, each with a tag, a position, a rotation and a few numbers.
std::string LevelText() {
  std::string text = "{\"levelTime\": 90, \"objects\": [";
  for (int i = 0; i < 400; ++i) {
    if (i) text += ",";
    text += "{\"tag\": \"Candle\", \"position\": [" + std::to_string(i) + ".5, 0, " + std::to_string(i % 17) +
            "], \"rotation\": [0, 90, 0], \"lightTime\": 3.5, \"radius\": 1.25}";
  }
  return text + "]}";
}

void BM_ContentLoadAndReadLevel(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "emberfrost-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  const fs::path root = pattern;
  std::ofstream(root / "level.json") << LevelText();
  platform::Content content(root);
  float sum = 0;
  for (auto _ : state) {
    content.ClearCache();
    const platform::JsonCursor level = content.Load("level.json");
    for (const platform::JsonCursor& object : level["objects"].Elements()) {
      object.Get<std::string>("tag", platform::OneOf({"Candle", "Coin"}));
      sum += object.Get<glm::vec3>("position").x + object.Get<glm::vec3>("rotation").y;
      sum += object.Get<float>("lightTime", platform::Positive) + object.GetOr<float>("radius", 1.0f);
    }
  }
  benchmark::DoNotOptimize(sum);
  std::error_code ec;
  fs::remove_all(root, ec);
}
BENCHMARK(BM_ContentLoadAndReadLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Reading and checking the game's string tables (every language against English), as each engine does
// when it starts; the content is the game's own.
void BM_StringTablesLoad(benchmark::State& state) {
  platform::Content content(fs::path(EMBERFROST_SOURCE_DIR) / "content");
  size_t glyphs = 0;
  for (auto _ : state) {
    content.ClearCache();
    const platform::StringTable table = platform::StringTable::Load(content, "de");
    glyphs += table.Languages().size();
  }
  benchmark::DoNotOptimize(glyphs);
}
BENCHMARK(BM_StringTablesLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
