#include "platform/input/InputScript.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;

TEST(InputScript, EventsFireWhenDueAndScaleToTheScreen) {
  // Coordinates are written for a 1080 x 1920 screen and played on one of half that size, so (540,
  // 960) arrives as (270, 480).
  InputScript s = InputScript::Parse(R"({"screen":[1080,1920],"events":[
      {"frame":2,"pointer":"press","x":540,"y":960},
      {"time":0.05,"pointer":"move","x":1080,"y":0},
      {"frame":5,"pointer":"release"},
      {"frame":5,"key":"W","down":true},
      {"frame":6,"stick":[0.5,-0.5]}]})",
                                     "walk.json");
  Input input;
  input.SetScreenSize({540, 960});
  InputScriptPlayer player(std::move(s));
  player.Apply(input, 1, 1.0 / 60);
  EXPECT_FALSE(input.IsPointerDown());
  input.BeginFrame();
  player.Apply(input, 2, 2.0 / 60);
  ASSERT_EQ(input.PointerEvents().size(), 1u);
  EXPECT_EQ(input.PointerPosition(), glm::vec2(270, 480));
  input.BeginFrame();
  player.Apply(input, 3, 3.0 / 60);  // 0.05 s is due at frame 3
  EXPECT_EQ(input.PointerPosition(), glm::vec2(540, 0));
  input.BeginFrame();
  // Frame 4 is skipped and two events are due at frame 5; one Apply delivers both the release and
  // the key.
  player.Apply(input, 5, 5.0 / 60);
  EXPECT_FALSE(input.IsPointerDown());
  EXPECT_TRUE(input.WasKeyPressed(Key::W));
  EXPECT_EQ(input.PointerPosition(), glm::vec2(540, 0)) << "a release without x/y stays where the pointer is";
  input.BeginFrame();
  player.Apply(input, 6, 6.0 / 60);
  // W went down at frame 5 and no event lets it go, so it still counts here: the stick's y of -0.5
  // plus 1 gives 0.5.
  EXPECT_EQ(input.Axes(), glm::vec2(0.5f, 0.5f)) << "W adds +1 to y, clamped";
  EXPECT_TRUE(player.Finished());
}

TEST(InputScript, MalformedScriptsNameFilePathAndReason) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{", "in.json: /: not valid JSON"},
      {R"({"events":{}})", "in.json: /events: expected an array"},
      {R"({"events":[{"pointer":"press","x":1,"y":2}]})",
       "in.json: /events/0: expected exactly one of \"frame\" or \"time\""},
      {R"({"events":[{"frame":0,"key":"W"}]})", "in.json: /events/0/frame: expected a frame number of at least 1"},
      {R"({"events":[{"frame":1,"key":"Q"}]})", "in.json: /events/0/key: unknown key \"Q\""},
      {R"({"events":[{"frame":1,"stick":[2,0]}]})", "in.json: /events/0/stick: expected values between -1 and 1"},
      {R"({"events":[{"frame":1,"pointer":"tap","x":1,"y":1}]})", "in.json: /events/0/pointer: expected"},
      {R"({"events":[{"frame":1,"pointer":"press","x":"a","y":1}]})", "in.json: /events/0/x: expected a number"},
      {R"({"events":[], "extra": 1})", "in.json: /extra: unknown field"},
      // The parser alone would keep the last of two members of one name.
      {R"({"events":[],"events":[{"frame":1,"key":"W"}]})", "in.json: /events: field appears twice in one object"},
      {R"({"events":[{"frame":1,"key":"W","key":"A"}]})", "in.json: /events/0/key: field appears twice"},
      // An event before an earlier one would wait for it and fire late.
      {R"({"events":[{"frame":9,"key":"W"},{"frame":3,"key":"A"}]})",
       "in.json: /events/1/frame: expected frame 9 or later (events come in frame order), found 3"},
      {R"({"events":[{"time":2.5,"key":"W"},{"frame":1,"key":"D"},{"time":1,"key":"A"}]})",
       "in.json: /events/2/time: expected a time of 2.5 or later"},
      {R"({"events":[{"frame":1,"pointer":"press","x":1,"y":1,"id":"two"}]})",
       "in.json: /events/0/id: expected a pointer id from 0 to 15"},
      {R"({"events":[{"frame":1,"pointer":"press","x":1,"y":1,"id":-1}]})", "/events/0/id: expected a pointer id"},
      {R"({"events":[{"frame":1,"pointer":"press","x":1,"y":1,"id":16}]})", "/events/0/id: expected a pointer id"},
      {R"({"events":[{"frame":1,"pointer":"press","x":1,"y":1,"id":1.5}]})", "/events/0/id: expected a pointer id"},
      {R"({"events":[{"frame":1,"key":"W","id":1}]})", "in.json: /events/0/id: only a pointer event has an id"},
      {R"({"events":[{"frame":1,"pointer":"press","x":1,"y":1,"stickOnly":1}]})",
       "in.json: /events/0/stickOnly: expected true or false"},
  };
  for (const Case& c : cases) {
    try {
      InputScript::Parse(c.text, "in.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(InputScript, EventsOfOneFrameAndPointerIdsArePlayedAsWritten) {
  InputScript s = InputScript::Parse(R"({"events":[
      {"frame":2,"pointer":"press","x":10,"y":10,"id":3,"stickOnly":true},
      {"frame":2,"pointer":"move","x":20,"y":10,"id":3,"stickOnly":true},
      {"frame":2,"pointer":"press","x":50,"y":50}]})",
                                     "fingers.json");
  InputScript again = InputScript::Parse(s.ToJson(), "again.json");
  Input input;
  input.SetScreenSize({540, 960});
  InputScriptPlayer player(std::move(again));
  player.Apply(input, 2, 2.0 / 60);
  ASSERT_EQ(input.PointerEvents().size(), 3u);
  EXPECT_EQ(input.PointerEvents()[0].pointerId, 3);
  EXPECT_EQ(input.PointerEvents()[1].pointerId, 3);
  EXPECT_EQ(input.PointerEvents()[2].pointerId, 0);
  // A drag from beside the picture stays one for the stick alone through the file.
  EXPECT_TRUE(input.PointerEvents()[0].stickOnly);
  EXPECT_TRUE(input.PointerEvents()[1].stickOnly);
  EXPECT_FALSE(input.PointerEvents()[2].stickOnly);
}

// What cannot be read to its end as a small file is refused before it is read: a FIFO would block,
// a device such as /dev/zero would never end.
TEST(InputScript, OnlyRegularFilesOfASaneSizeAreRead) {
  namespace fs = std::filesystem;
  const emberfrost::testing::TempDir scratch{"emberfrost-input"};
  const fs::path dir = scratch.Path();
  const fs::path fifo = dir / "pipe.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path big = dir / "big.json";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read. Its size is 13 characters of JSON plus 200 spaces, 213 bytes.
  std::ofstream(big) << R"({"events":[]})" << std::string(200, ' ');

  struct Case {
    fs::path file;
    size_t limit;
    const char* reason;
  };
  // The limit of 100 bytes is reported in whole MiB, hence the 0 in the last message.
  const Case cases[] = {
      {"/dev/zero", kMaxInputFileBytes, ": /: is not a regular file"},
      {fifo, kMaxInputFileBytes, ": /: is not a regular file"},
      {dir, kMaxInputFileBytes, ": /: is not a regular file"},
      {dir / "missing.json", kMaxInputFileBytes, ": /: cannot open the file (No such file or directory)"},
      {big, 100, ": /: is larger than the 0 MiB"},
  };
  for (const Case& c : cases) {
    try {
      (void)ReadInputFile(c.file, c.limit);
      ADD_FAILURE() << "read " << c.file;
    } catch (const InputScriptError& e) {
      // Position 0, not merely found: the message has to begin with the file's path.
      EXPECT_EQ(std::string(e.what()).find(c.file.string() + c.reason), 0u) << e.what();
    }
  }
  // The same file is read in full under a larger limit, which shows that only its size was refused
  // above.
  EXPECT_EQ(ReadInputFile(big, 1000).size(), 213u);
  EXPECT_THROW(InputScript::Load(fifo), InputScriptError);
}

TEST(InputScript, RoundTripsThroughJson) {
  InputScript s =
      InputScript::Parse(R"({"events":[{"frame":3,"key":"Escape","down":false},{"frame":4,"stick":[0.25,1]}]})", "x");
  InputScript again = InputScript::Parse(s.ToJson(), "y");
  ASSERT_EQ(again.events.size(), 2u);
  EXPECT_EQ(again.events[0].key, Key::Escape);
  EXPECT_FALSE(again.events[0].down);
  EXPECT_EQ(again.events[1].stick, glm::vec2(0.25f, 1.0f));
}
