// The fuzz targets on kept inputs: every input of fuzz/corpus/<target>/ (crashes found by fuzzing and
// fixed, and other hard cases) must be accepted or refused with the loader's own error, and the shipped
// content must pass its target (so the targets reach the code behind the checks).
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace emberfrost::fuzz {
namespace {

namespace fs = std::filesystem;

// Replays stored inputs through the fuzz targets and checks each verdict. Files are read whole as
// bytes and given to a target's run, which answers Accepted or Refused and throws FuzzFinding for
// anything worse. Kept corpus inputs may get either answer, the shipped content must be accepted,
// and the malformed inputs at the end must be refused.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  // A target without a corpus folder yields an empty list instead of the exception
  // directory_iterator would throw.
  if (!fs::is_directory(folder)) return files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) files.push_back(e.path());
  // directory_iterator promises no order; sorting makes each run replay the files in the same
  // sequence.
  std::sort(files.begin(), files.end());
  return files;
}

const fs::path kSource = EMBERFROST_SOURCE_DIR;

TEST(FuzzCorpus, EveryKeptInputIsAcceptedOrRefusedWithTheLoadersError) {
  int replayed = 0;
  for (const FuzzTarget& target : FuzzTargets()) {
    for (const fs::path& file : FilesIn(kSource / "fuzz" / "corpus" / std::string(target.name))) {
      // Counted before the run, so an input that ends in a finding is included as well.
      ++replayed;
      try {
        target.run(ReadFile(file));
      } catch (const FuzzFinding& e) {
        ADD_FAILURE() << target.name << " " << file.filename() << ": " << e.what();
      }
    }
  }
  // Guards against an empty pass: with a wrong path or an empty corpus the loops above would check
  // nothing and still succeed.
  EXPECT_GT(replayed, 0) << "fuzz/corpus/ holds no kept inputs";
}

TEST(FuzzCorpus, EveryTargetAcceptsItsOwnSeeds) {
  // Seeds a target makes itself (a navigation tile as a build writes it) must pass, or the fuzzer
  // never gets past the checks to the code behind them.
  for (const FuzzTarget& target : FuzzTargets()) {
    if (!target.seeds) continue;
    for (const std::string& seed : target.seeds()) EXPECT_EQ(target.run(seed), FuzzResult::Accepted) << target.name;
  }
  ASSERT_NE(FindFuzzTarget("navcache"), nullptr);
  EXPECT_NE(FindFuzzTarget("navcache")->seeds, nullptr);
}

struct ShippedCase {
  const char* target;
  const char* file;
};

class ShippedContent : public ::testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedContent, IsAcceptedByItsTarget) {
  const FuzzTarget* target = FindFuzzTarget(GetParam().target);
  ASSERT_NE(target, nullptr);
  const std::string text = ReadFile(kSource / "content" / GetParam().file);
  // ReadFile gives an empty string for a file it cannot open, so a wrong path stops here and is
  // not mistaken for a refusal.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(target->run(text), FuzzResult::Accepted) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(Targets, ShippedContent,
                         ::testing::Values(ShippedCase{"levels", "levels/level_01_meadow.json"},
                                           ShippedCase{"levels", "levels/level_03_golden_hour.json"},
                                           ShippedCase{"levels", "levels/tutorial_3.json"},
                                           ShippedCase{"templates", "templates/fire_char.json"},
                                           ShippedCase{"templates", "templates/ice_king.json"},
                                           ShippedCase{"tuning", "game_data.json"},
                                           ShippedCase{"catalogue", "shop.json"}, ShippedCase{"skins", "skins.json"},
                                           ShippedCase{"trails", "trails.json"}, ShippedCase{"sounds", "sounds.json"},
                                           ShippedCase{"anim", "anim/character.json"},
                                           ShippedCase{"hooks", "feedback/hooks.json"}),
                         [](const auto& info) {
                           // "levels/level_01_meadow.json" -> "levels_level_01_meadow"
                           std::string name = info.param.file;
                           name = name.substr(0, name.rfind('.'));
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A refusal through each path: not JSON at all, and the right JSON kind with a wrong field.
TEST(FuzzTargetsRefuse, MalformedInputsWithTheLoadersError) {
  for (const FuzzTarget& target : FuzzTargets()) {
    // This target reads command lines rather than JSON; the next test covers it.
    if (target.name == "options") continue;
    EXPECT_EQ(target.run("{not json"), FuzzResult::Refused) << target.name;
    EXPECT_EQ(target.run("{\"noSuchField\": 1}"), FuzzResult::Refused) << target.name;
  }
}

TEST(FuzzTargetsRefuse, CommandLines) {
  const FuzzTarget* options = FindFuzzTarget("options");
  ASSERT_NE(options, nullptr);
  using namespace std::string_literals;
  EXPECT_EQ(options->run("--headless\0--seed\0"s
                         "7"s),
            FuzzResult::Accepted);
  EXPECT_EQ(options->run("--level\0"s
                         "0"s),
            FuzzResult::Refused);
  EXPECT_EQ(options->run("--frames\0-5"s), FuzzResult::Refused);
  EXPECT_EQ(options->run("sim\0--from\0"s
                         "9\0--to\0"s
                         "3"s),
            FuzzResult::Refused);
}

}  // namespace
}  // namespace emberfrost::fuzz
