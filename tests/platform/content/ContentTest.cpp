#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/content/Content.h"
#include "support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A content folder of small files, removed afterwards.
class ContentTest : public ::testing::Test {
 protected:
  // Relies on scratch_ being declared before root_: members are built in that order, so the folder
  // exists when its path is copied.
  ContentTest() : root_(scratch_.Path()) {}

  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((root_ / name).parent_path());
    // Binary mode writes the bytes as given, and the temporary stream is closed by the end of the
    // statement. A Content opened next sees the whole text.
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
  // The form in which error messages show a file: the full path, not the short content name.
  std::string Shown(const std::string& name) const { return (root_ / name).string(); }

  // The message of the ContentError that `body` throws, or "" when it throws none.
  static std::string ErrorOf(const std::function<void()>& body) {
    // An exception of another type is not caught here. It escapes and fails the test instead of
    // passing for "no error".
    try {
      body();
    } catch (const ContentError& error) {
      return error.what();
    }
    return "";
  }

  emberfrost::testing::TempDir scratch_{"emberfrost-content"};
  fs::path root_;
};

// A later Content (the next run's engine) that reads the same text shares the parsed document; a file
// edited in between is parsed anew, and the first Content keeps what it read.
TEST_F(ContentTest, ALaterReaderOfTheSameTextSharesItsDocumentAndAnEditIsReadAnew) {
  Write("a.json", R"({"x": 1})");
  // Holds the name of the other file as a value, so a file can be loaded through a reference in
  // JSON.
  Write("b.json", R"({"name": "a.json"})");
  Content first(root_);
  std::vector<std::string> log;
  first.SetReadLog(&log);
  // The inner load returns a cursor to the field, and the outer one loads the file named by that
  // field.
  first.Load(first.Load("./b.json")["name"]);
  first.Load("a.json");
  first.SetReadLog(nullptr);
  first.Load("b.json");
  // The log holds normalised names, so "./b.json" appears as "b.json". A repeated load is logged
  // even though the document is already known, and the last load is absent because logging was
  // switched off before it.
  EXPECT_EQ(log, (std::vector<std::string>{"b.json", "a.json", "a.json"}));
  const std::shared_ptr<const void> token = first.Token("a.json");

  Content later(root_);
  EXPECT_EQ(later.Token("a.json"), token);
  // Compares addresses and not values: two equal but separate copies would fail.
  EXPECT_EQ(&later.Load("a.json").Json(), &first.Load("a.json").Json());

  Write("a.json", R"({"x": 2})");
  Content edited(root_);
  // The old token is still held, so its address cannot have been reused for the new document, and
  // a difference really means a new one.
  EXPECT_NE(edited.Token("a.json"), token);
  EXPECT_EQ(edited.Load("a.json").Get<int>("x"), 2);
  EXPECT_EQ(first.Load("a.json").Get<int>("x"), 1);
  Write("a.json", R"({"x": )");
  Content broken(root_);
  // A text that does not parse must raise its own error and not fall back on the good document
  // read from this path before.
  EXPECT_NE(ErrorOf([&] { broken.Load("a.json"); }).find("line 1"), std::string::npos);
}

TEST_F(ContentTest, ErrorNamesFilePathAndReason) {
  const ContentError withPath("levels/a.json", "/candles/3/position", "expected a number");
  EXPECT_STREQ(withPath.what(), "levels/a.json: /candles/3/position: expected a number");
  EXPECT_EQ(withPath.File(), "levels/a.json");
  EXPECT_EQ(withPath.Path(), "/candles/3/position");
  EXPECT_EQ(withPath.Reason(), "expected a number");
  // With an empty path, its separator is left out as well.
  EXPECT_STREQ(ContentError("a.json", "", "file not found").what(), "a.json: file not found");
}

TEST_F(ContentTest, MissingFile) {
  Content content(root_);
  EXPECT_EQ(ErrorOf([&] { content.Load("levels/none.json"); }), Shown("levels/none.json") + ": file not found");
  // A folder with a file's name exists and yet cannot be read, so it gets its own reason instead
  // of "not found".
  fs::create_directories(root_ / "levels" / "dir.json");
  EXPECT_EQ(ErrorOf([&] { content.Load("levels/dir.json"); }), Shown("levels/dir.json") + ": is not a regular file");
}

TEST_F(ContentTest, AFileLargerThanTheLimitIsRefusedWithoutBeingParsed) {
  // A valid document exactly at the limit is read; one byte more is refused by its size. Before the
  // fix an 85 MB layout was still being parsed after two minutes.
  const size_t limit = static_cast<size_t>(Content::kMaxFileBytes);
  const std::string frame = R"({"x": ")";
  Write("at.json", frame + std::string(limit - frame.size() - 2, 'a') + "\"}");
  Write("past.json", frame + std::string(limit - frame.size() - 1, 'a') + "\"}");
  Content content(root_);
  EXPECT_EQ(content.Load("at.json").Get<std::string>("x").size(), limit - frame.size() - 2);
  EXPECT_EQ(ErrorOf([&] { content.Load("past.json"); }), Shown("past.json") + ": is " + std::to_string(limit + 1) +
                                                             " bytes; a content file may have at most " +
                                                             std::to_string(limit));
}

TEST_F(ContentTest, MissingFileNamedByAnotherFileIsReportedAtTheReference) {
  Write("level.json", R"({"templates": ["chars/fire.json", "chars/ice.json"]})");
  Write("chars/fire.json", R"({"speed": 4})");
  Content content(root_);
  const JsonCursor level = content.Load("level.json");
  EXPECT_EQ(content.Load(level["templates"].At(0)).Get<int>("speed"), 4);
  // The cursor knows where the name was written, so the error points at that entry in level.json
  // and adds the path that was tried. Loading by plain name could name just the missing file.
  EXPECT_EQ(ErrorOf([&] { content.Load(level["templates"].At(1)); }),
            Shown("level.json") + ": /templates/1: content file \"chars/ice.json\" not found (looked for " +
                Shown("chars/ice.json") + ")");
}

TEST_F(ContentTest, MissingRootFolder) {
  EXPECT_EQ(ErrorOf([&] { Content content(root_ / "nowhere"); }),
            (root_ / "nowhere").string() + ": content folder not found");
}

// A malformed text with the place where the parser must stop. Lines and columns count from 1.
struct SyntaxCase {
  const char* name;
  const char* text;
  const char* position;  // "line L, column C"
  const char* detail;    // part of the library's description
};

// Joins the fixture's temporary folder with GoogleTest's parameter access, so a parameterised test
// can use the helpers above.
class ContentSyntax : public ContentTest, public ::testing::WithParamInterface<SyntaxCase> {};

TEST_P(ContentSyntax, ReportsLineAndColumn) {
  Write("bad.json", GetParam().text);
  Content content(root_);
  const std::string message = ErrorOf([&] { content.Load("bad.json"); });
  const std::string prefix = Shown("bad.json") + ": " + GetParam().position + ": ";
  // The position must follow directly after the file name, while the library's description may
  // stand anywhere after it.
  EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
  EXPECT_NE(message.find(GetParam().detail), std::string::npos) << message;
  // The JSON library starts its messages with an exception tag of this form, which must not reach
  // the user.
  EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Content, ContentSyntax,
    ::testing::Values(SyntaxCase{"MissingValue", "{\n  \"a\": 1,\n  \"b\": }\n", "line 3, column 8", "unexpected '}'"},
                      SyntaxCase{"TrailingComma", "{\n  \"list\": [1, 2,]\n}", "line 2, column 17", "unexpected ']'"},
                      SyntaxCase{"Unterminated", "{\"a\": [1, 2", "line 1, column 12", "unexpected end of input"},
                      SyntaxCase{"Empty", "", "line 1, column 1", "unexpected end of input"},
                      SyntaxCase{"Garbage", "{}\n\nxyz", "line 3, column 1", "expected end of input"}),
    [](const auto& info) { return std::string(info.param.name); });

// One level record with a fault somewhere, read the way game code reads it.
struct ReadCase {
  const char* name;
  const char* json;
  std::function<void(const JsonCursor&)> read;
  const char* error;  // path and reason
};

// Uses the same pairing of fixture and parameter as the syntax tests, with a reading function in
// place of a position.
class ContentRead : public ContentTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ContentRead, NamesPathAndReason) {
  Write("levels/level.json", GetParam().json);
  Content content(root_);
  const JsonCursor level = content.Load("levels/level.json");
  // The document loads without fault. The error comes from the read, and the whole message has to
  // match.
  EXPECT_EQ(ErrorOf([&] { GetParam().read(level); }), Shown("levels/level.json") + ": " + GetParam().error);
}

// Mixes good and bad values so that many cases can share it. Candles 0 to 2 are sound, candle 3
// has text among its numbers, and candle 4 has a short position, a negative time and a misspelt
// key. The value of "big" is above the 32-bit limit of 2147483647.
const char* const kCandles = R"({
  "levelTime": 60,
  "candles": [
    {"position": [0, 0, 0], "lightTime": 3},
    {"position": [1, 0, 2], "lightTime": 3},
    {"position": [2, 0, 4], "lightTime": 3},
    {"position": [3, "four", 5], "lightTime": 3},
    {"position": [4, 0], "lightTime": -2, "lightTme": 1}
  ],
  "tag": "Candle", "count": 3.5, "big": 3000000000, "flag": 1, "name/with~": "x", "empty": ""
})";

void ReadCandles(const JsonCursor& level) {
  // Reads in order and stops at the first bad candle. Numbers 0 to 2 pass, so the error must carry
  // index 3.
  for (const JsonCursor& candle : level["candles"].Elements()) candle.Get<glm::vec3>("position");
}

// A missing field is reported under its own path, but a missing array element under the array.
// Paths follow JSON Pointer, where "/" in a key is written ~1 and "~" is written ~0, so
// "name/with~" becomes "name~1with~0". The document itself is shown as "/".
INSTANTIATE_TEST_SUITE_P(
    Content, ContentRead,
    ::testing::Values(
        ReadCase{"WrongTypeDeepInside", kCandles, ReadCandles,
                 "/candles/3/position/1: expected a number, found the string \"four\""},
        ReadCase{"WrongShape", kCandles, [](const JsonCursor& l) { l["candles"].At(4).Get<glm::vec3>("position"); },
                 "/candles/4/position: expected [x, y, z] (an array of 3 numbers), found an array of 2"},
        ReadCase{"MissingField", kCandles, [](const JsonCursor& l) { l["candles"].At(0).Get<float>("radius"); },
                 "/candles/0/radius: missing field"},
        ReadCase{"MissingArrayElement", kCandles, [](const JsonCursor& l) { l["candles"].At(5); },
                 "/candles: expected an element at index 5, found an array of 5"},
        ReadCase{"NotPositive", kCandles,
                 [](const JsonCursor& l) { l["candles"].At(4).Get<float>("lightTime", Positive); },
                 "/candles/4/lightTime: expected a value > 0, found -2"},
        ReadCase{"OutOfRange", kCandles, [](const JsonCursor& l) { l.Get<int>("levelTime", InRange(1, 30)); },
                 "/levelTime: expected a value in [1, 30], found 60"},
        ReadCase{"OptionalPresentButWrong", kCandles, [](const JsonCursor& l) { l.GetOr<bool>("flag", false); },
                 "/flag: expected true or false, found 1"},
        ReadCase{"NotAnInteger", kCandles, [](const JsonCursor& l) { l.Get<int>("count"); },
                 "/count: expected an integer, found 3.5"},
        ReadCase{"IntegerTooBig", kCandles, [](const JsonCursor& l) { l.Get<int>("big"); },
                 "/big: expected a 32-bit integer, found 3000000000"},
        ReadCase{"NotOneOf", kCandles,
                 [](const JsonCursor& l) {
                   l.Get<std::string>("tag", OneOf({"Coin", "IceField"}));
                 },
                 "/tag: expected one of \"Coin\", \"IceField\", found \"Candle\""},
        ReadCase{"EmptyString", kCandles, [](const JsonCursor& l) { l.Get<std::string>("empty", NotEmpty); },
                 "/empty: expected it not to be empty"},
        ReadCase{"FieldOfANonObject", kCandles, [](const JsonCursor& l) { l["levelTime"].Get<int>("x"); },
                 "/levelTime: expected an object, found 60"},
        ReadCase{"KeyIsEscaped", kCandles, [](const JsonCursor& l) { l.Get<int>("name/with~"); },
                 "/name~1with~0: expected an integer, found the string \"x\""},
        ReadCase{"UnknownField", kCandles,
                 [](const JsonCursor& l) {
                   // Looks at the names of the fields and not their values, so the short position
                   // in this candle goes unnoticed and the misspelt key is what gets reported.
                   l["candles"].At(4).ExpectOnly({"position", "lightTime"});
                 },
                 "/candles/4/lightTme: unknown field (known fields: position, lightTime)"},
        ReadCase{"RootIsNotAnArray", "{}", [](const JsonCursor& l) { l.Size(); },
                 "/: expected an array, found an object"},
        ReadCase{"VectorOfStrings", R"({"names": ["a", 2]})",
                 [](const JsonCursor& l) { l.Get<std::vector<std::string>>("names"); },
                 "/names/1: expected a string, found 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentTest, ReadsGoodValues) {
  Write("level.json", kCandles);
  Content content(root_);
  const JsonCursor level = content.Load("level.json");
  EXPECT_EQ(level.Get<int>("levelTime", Positive), 60);
  // The same integer in the file can be read as an int or as a float.
  EXPECT_FLOAT_EQ(level.Get<float>("levelTime"), 60.0f);
  EXPECT_EQ(level.Get<std::string>("tag", OneOf({"Candle"})), "Candle");
  // Fits in 64 bits, while the "IntegerTooBig" case shows the same field refused as an int.
  EXPECT_EQ(level.Get<int64_t>("big"), 3000000000LL);
  EXPECT_EQ(level["candles"].At(2).Get<glm::vec3>("position"), glm::vec3(2, 0, 4));
  EXPECT_EQ(level["candles"].Size(), 5u);
  // The fallback applies to an absent field. A field that is present with the wrong type is still
  // an error, as the "OptionalPresentButWrong" case shows.
  EXPECT_EQ(level.GetOr<float>("absent", 2.5f, Positive), 2.5f);
  EXPECT_EQ(level.GetOr<std::string>("tag", "none"), "Candle");
  EXPECT_FALSE(level.Has("absent"));
  EXPECT_EQ(level["candles"].At(1)["position"].Path(), "/candles/1/position");

  Write("whole.json", R"({"n": 4.0, "v2": [1, 2], "v4": [1, 2, 3, 4], "xs": [1, 2.5]})");
  const JsonCursor whole = content.Load("whole.json");
  EXPECT_EQ(whole.Get<int>("n"), 4);  // an integral number written with a fraction
  EXPECT_EQ(whole.Get<glm::vec2>("v2"), glm::vec2(1, 2));
  EXPECT_EQ(whole.Get<glm::vec4>("v4"), glm::vec4(1, 2, 3, 4));
  EXPECT_EQ(whole.Get<std::vector<float>>("xs"), (std::vector<float>{1.0f, 2.5f}));
  EXPECT_EQ(whole.Members().size(), 4u);
}

// The JSON library would silently keep the last of two equal keys, so the loader has to look for
// them itself. The faulty object is element 2 of the list, and its nested "y" object stands
// between the two "x" keys, so the check must remember the outer keys across it. The "x" at the
// top level belongs to another object and does not clash.
TEST_F(ContentTest, FieldTwiceInOneObjectIsRefused) {
  Write("a.json", R"({"list": [1, {"a": [0, {}]}, {"x": 1, "y": {"z": 2}, "x": 3}], "x": 0})");
  Content content(root_);
  EXPECT_EQ(ErrorOf([&] { content.Load("a.json"); }),
            Shown("a.json") + ": /list/2/x: field appears twice in one object");
  // The same key in sibling objects is allowed, so the record of seen keys must be kept per
  // object.
  Write("b.json", R"({"a": {"k": 1}, "b": {"k": 1}, "list": [{"k": 1}, {"k": 2}]})");
  EXPECT_EQ(content.Load("b.json")["list"].At(1).Get<int>("k"), 2);
}

TEST_F(ContentTest, FilesAreParsedOnce) {
  Write("a.json", R"({"x": 1})");
  Content content(root_);
  const nlohmann::json* first = &content.Load("a.json").Json();
  Write("a.json", R"({"x": 2})");
  // Another spelling of the same name reaches the same cached document, and the changed file is
  // not read again.
  EXPECT_EQ(&content.Load("./a.json").Json(), first);
  EXPECT_EQ(content.Load("a.json").Get<int>("x"), 1);
  // Forgets the documents of this Content, so the next load goes back to the disk and sees the
  // edit.
  content.ClearCache();
  EXPECT_EQ(content.Load("a.json").Get<int>("x"), 2);
}

struct NameCase {
  const char* label;
  const char* name;
  const char* reason;
};

class ContentName : public ContentTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ContentName, EscapesAreRefused) {
  Write("levels/a.json", "{}");
  // This file really exists just above the root used below. A loader that let the name through
  // would find it and raise no error.
  Write("secret.json", "{}");
  Content content(root_ / "levels");
  const NameCase& c = GetParam();
  // A refused name leads to no file, so the error is reported against the root folder.
  EXPECT_EQ(ErrorOf([&] { content.Load(c.name); }), (root_ / "levels").string() + ": " + c.reason);
  // Exists answers false for a refused name where Load throws.
  EXPECT_FALSE(content.Exists(c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Content, ContentName,
    ::testing::Values(NameCase{"Parent", "../secret.json", "content name \"../secret.json\" leaves the content folder"},
                      NameCase{"ParentInside", "x/../../secret.json",
                               "content name \"x/../../secret.json\" leaves the content folder"},
                      NameCase{"Absolute", "/etc/passwd",
                               "content name \"/etc/passwd\" is absolute; names are relative to the content folder"},
                      NameCase{"Backslashes", "sub\\..\\..\\secret.json",
                               "content name \"sub\\..\\..\\secret.json\" uses '\\'; use '/'"},
                      NameCase{"Empty", "", "empty content name"},
                      NameCase{"FolderItself", "x/..", "content name \"x/..\" names the content folder itself"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ContentTest, NamesInsideTheRootAreNormalised) {
  Write("levels/a.json", R"({"ok": true})");
  Content content(root_);
  // No folder "x" exists. The name is shortened as text before the disk is asked, where opening
  // the unshortened path would fail.
  EXPECT_TRUE(content.Load("levels/x/../a.json").Get<bool>("ok"));
  EXPECT_TRUE(content.Exists("./levels//a.json"));
  EXPECT_EQ(content.Resolve("levels/./a.json"), root_ / "levels/a.json");
  // Resolve refuses a bad name by throwing, with the same message as Load.
  EXPECT_EQ(ErrorOf([&] { content.Resolve("../a.json"); }),
            root_.string() + ": content name \"../a.json\" leaves the content folder");
}

TEST_F(ContentTest, BadNameInAFieldIsReportedAtTheField) {
  Write("level.json", R"({"layout": {"template": "../../etc/passwd"}})");
  Content content(root_);
  const JsonCursor level = content.Load("level.json");
  // The reason is the one a direct load would give, but it is placed at the field that holds the
  // name.
  EXPECT_EQ(ErrorOf([&] { content.Load(level["layout"]["template"]); }),
            Shown("level.json") + ": /layout/template: content name \"../../etc/passwd\" leaves the content folder");
}

TEST_F(ContentTest, ListsFilesOfAFolderSorted) {
  // Written in reverse, so the order of creation cannot pass for sorting.
  Write("levels/level_02.json", "{}");
  Write("levels/level_01.json", "{}");
  Write("levels/notes.txt", "");
  // A folder whose name has the right ending must be left out, just as the text file is for its
  // extension.
  fs::create_directories(root_ / "levels" / "sub.json");
  Content content(root_);
  EXPECT_EQ(content.List("levels", ".json"),
            (std::vector<std::string>{"levels/level_01.json", "levels/level_02.json"}));
  // A folder that does not exist gives an empty list and no error.
  EXPECT_TRUE(content.List("nothing", ".json").empty());
}

// Where the game looks for its content: --content, else content/ beside the program (a build tree), else
// <prefix>/share/emberfrost for a program installed as <prefix>/bin/emberfrost.
TEST(ContentRoot, FoundFromTheCommandLineBesideTheProgramOrFromItsPrefix) {
  emberfrost::testing::TempDir scratch("emberfrost-content-root");
  const fs::path prefix = scratch / "usr";
  const fs::path tree = scratch / "build";
  const fs::path both = scratch / "both";
  for (const fs::path& dir : {prefix / "bin", prefix / "share/emberfrost", tree / "src/app/content",
                              both / "bin/content", both / "share/emberfrost"})
    fs::create_directories(dir);
  struct Case {
    std::optional<std::string> cli;
    fs::path executable;
    fs::path found;
  } const cases[] = {
      {std::nullopt, prefix / "bin/emberfrost", prefix / "bin/../share/emberfrost"},
      {std::nullopt, tree / "src/app/emberfrost", tree / "src/app/content"},
      {std::nullopt, both / "bin/emberfrost", both / "bin/content"},  // a build tree's own content first
      {std::string("/some/content"), prefix / "bin/emberfrost", "/some/content"},
      {std::string("/some/content"), scratch / "nowhere/bin/emberfrost", "/some/content"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executable.string());
    EXPECT_EQ(fs::weakly_canonical(Content::ResolveRoot(c.cli, c.executable)), fs::weakly_canonical(c.found));
  }
  // Neither place: one message naming both, and how to name another.
  const fs::path lost = scratch / "nowhere/bin/emberfrost";
  try {
    Content::ResolveRoot(std::nullopt, lost);
    ADD_FAILURE() << "no content folder, yet one was found";
  } catch (const ContentError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find((scratch / "nowhere/bin/content").string()), std::string::npos) << message;
    EXPECT_NE(message.find((scratch / "nowhere/share/emberfrost").string()), std::string::npos) << message;
    EXPECT_NE(message.find("--content"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace platform
