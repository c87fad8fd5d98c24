// The folders of src/ include each other in one direction only: every include is checked against the
// order written down in docs/layers.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One line of the order: a folder (or a path pattern such as "match/I*") and what it may include.
struct Layer {
  std::string name;
  // Each entry is spelled exactly as a line above declares it: "match" opens the whole folder,
  // "match/I*" only the files with that prefix.
  std::vector<std::string> mayInclude;  // folders or path patterns
  // Kept without the angle brackets, since CheckFile compares them with the bare first part of a
  // header: <glm> is stored as "glm" and covers <glm/vec3.hpp>.
  std::set<std::string> libraries;      // first parts of <...> includes; "*" = any
};

struct Layers {
  std::vector<Layer> lines;         // in file order, lowest first
  std::set<std::string> folders;    // every folder named on the left
  std::set<std::string> libraries;  // allowed to every game folder
  std::set<std::string> generated;  // first parts of quoted includes the engine's build generates
};

// A pattern is a folder ("core") or a folder and a file name prefix followed by '*' ("match/I*").
bool Matches(const std::string& pattern, const std::string& path) {
  // The added slash makes this a test for a whole folder name: "core" matches "core/GameData.h"
  // but not "core2/GameData.h".
  if (pattern.find('/') == std::string::npos) return path.rfind(pattern + "/", 0) == 0;
  if (!pattern.empty() && pattern.back() == '*') return path.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return path == pattern;
}

// Without a slash find gives npos and substr keeps the whole text, so "core" stays "core" and
// "match/I*" becomes "match".
std::string FolderOf(const std::string& pattern) { return pattern.substr(0, pattern.find('/')); }

// Throws std::runtime_error naming the line for a malformed order or one that loops.
Layers ParseLayers(const std::string& text) {
  Layers layers;
  // Holds folders and patterns alike, unlike layers.folders, because a pattern may also be named
  // on the right of a later line.
  std::set<std::string> declared;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Comments go before the colon is looked for, so a ':' inside a comment cannot turn a line
    // into a declaration.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    const auto colon = line.find(':');
    std::istringstream words(line.substr(0, colon == std::string::npos ? line.size() : colon));
    std::string name;
    // Blank and comment-only lines are skipped, yet the loop header still counts them, so the
    // numbers in messages match the text.
    if (!(words >> name)) continue;
    const std::string where = "layers line " + std::to_string(number) + ": ";
    if (colon == std::string::npos) throw std::runtime_error(where + "\"" + name + "\" has no ':'");
    Layer layer{name, {}, {}};
    std::istringstream rest(line.substr(colon + 1));
    for (std::string word; rest >> word;) {
      // A bare "<>" is too short to name a library and falls through to the branches that refuse
      // it.
      if (word.size() > 2 && word.front() == '<' && word.back() == '>') {
        layer.libraries.insert(word.substr(1, word.size() - 2));
      } else if (name == "libraries" || name == "generated") {
        throw std::runtime_error(where + "\"" + name + "\" takes only <names>");
      } else if (!declared.count(word)) {
        // Only what was declared above: the order cannot loop.
        throw std::runtime_error(where + name + " may not include " + word + ", which is not declared above it");
      } else {
        layer.mayInclude.push_back(word);
      }
    }
    // This line and "generated" leave the loop before the duplicate check and are never declared,
    // so several such lines add up, and no folder can list either word as something it includes.
    if (name == "libraries") {
      layers.libraries.insert(layer.libraries.begin(), layer.libraries.end());
      continue;
    }
    if (name == "generated") {
      layers.generated.insert(layer.libraries.begin(), layer.libraries.end());
      continue;
    }
    if (declared.count(name)) throw std::runtime_error(where + name + " is declared twice");
    // Declared only after its own right side has been read, which is why "core: core" is refused
    // as naming something not yet declared.
    declared.insert(name);
    if (name.find('/') == std::string::npos) layers.folders.insert(name);
    layers.lines.push_back(std::move(layer));
  }
  return layers;
}

// The rule of one file (path relative to src/): its pattern line if one matches, else its folder's.
const Layer* RuleOf(const Layers& layers, const std::string& path) {
  // A pattern line wins over the folder line wherever the two stand: match/IAds.h gets the rule of
  // "match/I*", match/GameController.h that of "match". The result points into `layers` and is
  // null when no line matches.
  const Layer* folderRule = nullptr;
  for (const Layer& layer : layers.lines) {
    if (!Matches(layer.name, path)) continue;
    if (layer.name.find('/') != std::string::npos) return &layer;
    folderRule = &layer;
  }
  return folderRule;
}

// Decides who gets the shared libraries line: platform/ has to list its libraries on its own line.
bool IsGameFolder(const std::string& folder) { return folder != "platform"; }

// Every include of `path` (relative to src/) that runs against the order, one message each.
std::vector<std::string> CheckFile(const Layers& layers, const std::string& path, const std::string& source) {
  std::vector<std::string> problems;
  const Layer* rule = RuleOf(layers, path);
  // Without a rule there is nothing to check the includes against, so the file yields this single
  // message however many includes it has.
  if (!rule) return {path + ": the folder " + FolderOf(path) + " is not in the layers file"};
  const std::string folder = FolderOf(path);
  std::istringstream in(source);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const auto start = line.find_first_not_of(" \t");
    // Indented directives count, while a line that starts with // is passed over because the
    // comparison begins at its first visible character.
    if (start == std::string::npos || line.compare(start, 8, "#include") != 0) continue;
    const auto open = line.find_first_of("\"<", start + 8);
    if (open == std::string::npos) continue;
    // The closing mark has to be the partner of the opening one. A directive without a pair, such
    // as one that names a macro, is passed over.
    const auto close = line.find(line[open] == '"' ? '"' : '>', open + 1);
    if (close == std::string::npos) continue;
    const std::string header = line.substr(open + 1, close - open - 1);
    const std::string at = path + ":" + std::to_string(number) + ": ";
    // "glm/vec3.hpp" gives "glm", but a header without a folder gives its whole name, so SDL.h
    // would have to be listed as <SDL.h>.
    const std::string first = header.substr(0, header.find('/'));
    if (line[open] == '<') {
      // A standard header has no extension and no folder; anything else is a library's.
      const bool standard = header.find('/') == std::string::npos && header.find('.') == std::string::npos;
      if (standard || rule->libraries.count("*") || rule->libraries.count(first)) continue;
      if (IsGameFolder(folder) && layers.libraries.count(first)) continue;
      problems.push_back(at + rule->name + " may not include the library header <" + header +
                         "> (the engine, platform/, wraps the libraries)");
      continue;
    }
    // Tested before the folder lookup: the first part of "../characters/Actor.h" is "..", which
    // would otherwise get the less helpful message about naming from src/.
    if (header.find("..") != std::string::npos) {
      problems.push_back(at + "\"" + header + "\" climbs out of its folder; name it from src/");
      continue;
    }
    // Generated headers have to pass before the folder lookup, since "emberfrost" in
    // "emberfrost/BuildSettings.h" need not be a folder of the order.
    if (layers.generated.count(first)) continue;
    if (!layers.folders.count(first)) {
      problems.push_back(at + "\"" + header + "\" is not named from src/ (folder/File.h)");
      continue;
    }
    // Compares with the rule's name, not the file's folder. A file under "match/I*" may include
    // other match/I* headers but not match/GameController.h, while one under "match" may include
    // both. platform/ is open to everyone without being listed.
    if (Matches(rule->name, header) || first == "platform") continue;
    const bool allowed = std::any_of(rule->mayInclude.begin(), rule->mayInclude.end(),
                                     [&](const std::string& pattern) { return Matches(pattern, header); });
    if (allowed) continue;
    std::string list;
    for (const std::string& pattern : rule->mayInclude) list += " " + pattern;
    problems.push_back(at + rule->name + " may not include \"" + header + "\" (it may include platform" + list +
                       "; docs/layers.txt)");
  }
  return problems;
}

// A file that cannot be opened gives an empty string. For the layers file that means an order
// without lines, so CheckTree reports every file it checks instead of passing.
std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> CheckTree(const Layers& layers, const fs::path& src) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".in")) files.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting keeps the messages in the same order from
  // run to run.
  std::sort(files.begin(), files.end());
  std::vector<std::string> problems;
  for (const fs::path& file : files) {
    // generic_string uses '/' on every platform, and Matches and FolderOf look for that separator
    // only.
    const std::string relative = fs::relative(file, src).generic_string();
    if (relative.find('/') == std::string::npos) continue;  // src/CMakeLists.txt and the like
    for (std::string& p : CheckFile(layers, relative, ReadWhole(file))) problems.push_back(std::move(p));
  }
  return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The raw string begins with a newline, so its first line is blank and gets skipped. "match/I*"
// stands above "characters", which may therefore include those headers but nothing else of match/.
const char* const kSmallOrder = R"(
libraries: <glm>
generated: <emberfrost>
platform: <*>
core:
match/I*: core
characters: core match/I*
match: core
)";

TEST(IncludeLayers, TheGameFollowsItsOrder) {
  const fs::path root = EMBERFROST_SOURCE_DIR;
  const Layers layers = ParseLayers(ReadWhole(root / "docs/layers.txt"));
  const std::vector<std::string> problems = CheckTree(layers, root / "src");
  EXPECT_TRUE(problems.empty()) << Joined(problems);
  // Every folder of src/ has its line.
  for (const auto& entry : fs::directory_iterator(root / "src")) {
    if (!entry.is_directory()) continue;
    // CheckTree speaks only of folders in which it finds a source file; this also catches one that
    // holds none.
    EXPECT_TRUE(layers.folders.count(entry.path().filename().string())) << entry.path();
  }
}

TEST(IncludeLayers, AForbiddenIncludeIsReportedWithItsFileAndLine) {
  const Layers layers = ParseLayers(kSmallOrder);
  struct Case {
    const char* path;
    const char* source;
    const char* expected;  // part of the one message; "" = no message
  };
  const Case cases[] = {
      {"characters/Actor.cpp", "#include \"core/GameData.h\"\n#include \"match/IAds.h\"\n", ""},
      {"characters/Actor.cpp", "#include \"platform/runtime/Engine.h\"\n#include <glm/vec3.hpp>\n#include <vector>\n",
       ""},
      {"characters/Actor.cpp", "#include \"core/GameData.h\"\n  #include \"match/GameController.h\"\n",
       "characters/Actor.cpp:2: characters may not include \"match/GameController.h\""},
      {"core/GameData.h", "#include \"characters/Actor.h\"\n", "core/GameData.h:1: core may not include"},
      {"match/IAds.h", "#include \"match/GameController.h\"\n", "match/IAds.h:1: match/I* may not include"},
      {"match/GameController.cpp", "#include \"match/IAds.h\"\n#include \"core/GameData.h\"\n", ""},
      {"platform/runtime/Engine.cpp", "#include \"core/GameData.h\"\n", "platform may not include \"core/GameData.h\""},
      {"platform/render/Renderer.cpp", "#include <SDL.h>\n#include \"emberfrost/BuildSettings.h\"\n", ""},
      {"core/GameData.cpp", "#include <SDL.h>\n", "core may not include the library header <SDL.h>"},
      {"core/GameData.cpp", "#include <nlohmann/json.hpp>\n", "<nlohmann/json.hpp>"},
      {"core/GameData.cpp", "#include \"../characters/Actor.h\"\n", "climbs out of its folder"},
      {"core/GameData.cpp", "#include \"Actor.h\"\n", "is not named from src/"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> problems = CheckFile(layers, c.path, c.source);
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(problems.empty()) << c.path << ":\n" << Joined(problems);
    } else {
      ASSERT_EQ(problems.size(), 1u) << c.path << ":\n" << Joined(problems);
      EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
  }
}

TEST(IncludeLayers, AnIncludeAddedToATreeMakesTheCheckFail) {
  // The process id keeps test runs going on at the same time out of each other's tree, and the
  // removal clears what an earlier process with the same id may have left.
  const fs::path tree = fs::temp_directory_path() / ("emberfrost-layers-" + std::to_string(::getpid()));
  fs::remove_all(tree);
  fs::create_directories(tree / "core");
  fs::create_directories(tree / "characters");
  // The unnamed stream closes at the end of its statement, so the text is on disk before CheckTree
  // reads it.
  std::ofstream(tree / "characters/Actor.h") << "#pragma once\n#include \"core/GameData.h\"\n";
  std::ofstream(tree / "core/GameData.h") << "#pragma once\n#include <string>\n";
  const Layers layers = ParseLayers(kSmallOrder);
  // The tree has to pass first; otherwise the later message could not be put down to the added
  // include.
  EXPECT_TRUE(CheckTree(layers, tree).empty());
  std::ofstream(tree / "core/GameData.h", std::ios::app) << "#include \"characters/Actor.h\"\n";
  const std::vector<std::string> problems = CheckTree(layers, tree);
  // Removed before the assertions, since a failing ASSERT leaves the test at once and would leave
  // the folder behind.
  fs::remove_all(tree);
  ASSERT_EQ(problems.size(), 1u) << Joined(problems);
  EXPECT_EQ(problems[0].rfind("core/GameData.h:3: core may not include \"characters/Actor.h\"", 0), 0u) << problems[0];
}

TEST(IncludeLayers, AnOrderThatLoopsOrIsMalformedIsRefusedWithItsLine) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"core:\nworld: characters\ncharacters: core\n",
       "line 2: world may not include characters, which is not declared"},
      {"core: core\n", "line 1: core may not include core"},
      {"core:\ncore:\n", "line 2: core is declared twice"},
      {"core\n", "line 1: \"core\" has no ':'"},
      {"libraries: glm\n", "line 1: \"libraries\" takes only <names>"},
  };
  for (const auto& c : cases) {
    try {
      ParseLayers(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace
