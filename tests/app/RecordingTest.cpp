#include "app/Recording.h"
#include "app/SdkSetup.h"
#include "platform/sdk/AdNetwork.h"

#include "platform/runtime/Engine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace emberfrost::app;

namespace {
// The scratch folder of this file's tests, removed when the test program ends.
const std::filesystem::path& Scratch() {
  // Built on the first call and shared by later ones, so file names inside it must differ between
  // cases that should not overwrite each other.
  static emberfrost::testing::TempDir dir{"emberfrost-recording"};
  return dir.Path();
}

std::filesystem::path TempFile(const std::string& name, const std::string& text) {
  const auto path = Scratch() / name;
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // caller opens the path.
  std::ofstream(path) << text;
  return path;
}
}  // namespace

TEST(Recording, RecordsFedInputAndReplaysItFrameForFrame) {
  emberfrost::testing::TempDir dir{"emberfrost-recording"};
  const auto file = dir / "run.json";
  Options options;
  options.seed = 77;
  options.side = "ice";
  options.skill = "novice";
  options.level = 5;
  options.record = file.string();
  {
    // The inner block ends the recording engine and its feed before the file is read back.
    platform::Engine engine(options.seed);
    HostInput feed(options);
    platform::Input& input = engine.GetInput();
    for (int frame = 1; frame <= 10; ++frame) {
      input.BeginFrame();
      // Input goes in after BeginFrame and before BeforeFrame, so the feed sees it as part of this
      // frame. Counting from 1 makes the loop's number equal the recorded one: the press of pass 3
      // is expected as frame 3.
      if (frame == 3) input.PushPointer({platform::PointerEvent::Kind::Press, {100, 200}, 0});
      if (frame == 4) input.SetStick({0.5f, -0.25f});
      if (frame == 6) input.SetKey(platform::Key::D, true);
      feed.BeforeFrame(engine, 1.0 / 60);
      engine.Frame(1.0 / 60);
    }
    feed.Finish(engine);
  }
  const Recording r = LoadRecording(file);
  EXPECT_EQ(r.seed, 77u);
  EXPECT_EQ(r.side, "ice");
  EXPECT_EQ(r.skill, "novice");
  EXPECT_EQ(r.level, 5);
  EXPECT_EQ(r.frames, 10);
  // One event each for the press, the stick and the key; frames without new input add none. The
  // assertion stops the test before an index past the end.
  ASSERT_EQ(r.script.events.size(), 3u);
  EXPECT_EQ(*r.script.events[0].frame, 3u);

  Options replay;
  replay.replay = file.string();
  // Differs from the recorded 77, so the check below proves that the recording's seed replaces the
  // one already set.
  replay.seed = 1;
  replay.dataDir = "/keep/this";
  ApplyRecordingOptions(r, replay);
  EXPECT_EQ(replay.seed, 77u);
  EXPECT_EQ(replay.frames, 10);
  EXPECT_EQ(replay.skill, "novice") << "the replay's reports name the skill that played it";
  EXPECT_EQ(replay.dataDir, "/keep/this") << "a replay never sets a path";

  platform::Engine engine(replay.seed);
  HostInput feed(replay);
  platform::Input& input = engine.GetInput();
  std::vector<int> pressFrames;
  // Nothing is pushed by hand here: whatever the input holds after BeforeFrame was put there by
  // the replay.
  for (int frame = 1; frame <= 10; ++frame) {
    input.BeginFrame();
    feed.BeforeFrame(engine, 1.0 / 60);
    if (!input.PointerEvents().empty()) pressFrames.push_back(frame);
    if (frame == 4) {
      // Exact comparison works because 0.5 and -0.25 have exact binary values.
      EXPECT_EQ(input.Stick(), glm::vec2(0.5f, -0.25f));
    }
    engine.Frame(1.0 / 60);
  }
  // A press belongs to a single frame, so the list holds just 3, while the key pressed in frame 6
  // is still down after frame 10.
  EXPECT_EQ(pressFrames, std::vector<int>{3});
  EXPECT_TRUE(input.IsKeyDown(platform::Key::D));
}

TEST(Recording, MalformedOrOverreachingFilesAreOneClearError) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"not json", "/: not valid JSON"},
      {R"({"version":2,"seed":1,"frames":5,"input":{"events":[]}})", "/version: expected 1"},
      {R"({"version":1,"seed":-1,"frames":5,"input":{"events":[]}})", "/seed: expected a non-negative integer"},
      {R"({"version":1,"seed":1,"frames":0,"input":{"events":[]}})",
       "/frames: expected a frame count from 1 to 60000000"},
      {R"({"version":1,"seed":1,"frames":9223372036854775807,"input":{"events":[]}})",
       "/frames: expected a frame count"},
      // A second seed or input would silently win over the first.
      {R"({"version":1,"seed":1,"seed":2,"frames":5,"input":{"events":[]}})", "/seed: field appears twice"},
      {R"({"version":1,"seed":1,"frames":5,"input":{"events":[],"events":[{"frame":1,"key":"W"}]}})",
       "/input/events: field appears twice"},
      {R"({"version":1,"seed":1,"frames":5,"input":{"events":[{"frame":4,"key":"W"},{"frame":2,"key":"A"}]}})",
       "/input/events/1/frame: expected frame 4 or later"},
      {R"({"version":1,"seed":1,"frames":5,"options":{"data-dir":"/etc"},"input":{"events":[]}})",
       "/options/data-dir: not a gameplay option"},
      {R"({"version":1,"seed":1,"frames":5,"options":{"screenshot":"x.png"},"input":{"events":[]}})",
       "/options/screenshot: not a gameplay option"},
      {R"({"version":1,"seed":1,"frames":5,"options":{"side":"water"},"input":{"events":[]}})",
       "/options/side: expected"},
      {R"({"version":1,"seed":1,"frames":5,"options":{"skill":"godlike"},"input":{"events":[]}})",
       "/options/skill: expected"},
      {R"({"version":1,"seed":1,"frames":5,"input":{"events":[{"frame":1,"key":"Q"}]}})",
       "/input/events/0/key: unknown key"},
      {R"({"version":1,"seed":1,"frames":5,"input":{"events":[{"time":1,"key":"W"}]}})",
       "/input/events: a recording gives every event a frame"},
      {R"({"version":1,"seed":1,"frames":5})", "/input: missing field"},
  };
  int i = 0;
  for (const Case& c : cases) {
    const auto path = TempFile("bad" + std::to_string(i++) + ".json", c.text);
    try {
      LoadRecording(path);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const platform::InputScriptError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(path.string() + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

// A recording says how it was played, and a replay's advertisements end as they did then: only a
// person's run in the window puts them on screen (its recorded taps close them).
TEST(Recording, SaysItWasAutoplayAndItsReplayShowsNoAdsToTheWatcher) {
  emberfrost::testing::TempDir dir{"emberfrost-recording"};
  struct Case {
    bool autoplay;
    bool headless;
    bool overlayInWindowReplay;
  };
  for (const Case& c :
       {Case{true, true, false}, Case{true, false, false}, Case{false, false, true}, Case{false, true, false}}) {
    SCOPED_TRACE(std::string(c.autoplay ? "autoplay" : "person") + (c.headless ? " headless" : " window"));
    const auto file = dir / "run.json";
    Options options;
    options.autoplay = c.autoplay;
    options.headless = c.headless;
    options.record = file.string();
    {
      platform::Engine engine(options.seed);
      HostInput feed(options);
      for (int frame = 1; frame <= 3; ++frame) {
        engine.GetInput().BeginFrame();
        feed.BeforeFrame(engine, 1.0 / 60);
        engine.Frame(1.0 / 60);
      }
      feed.Finish(engine);
    }
    const Recording r = LoadRecording(file);
    EXPECT_EQ(r.autoplay, c.autoplay);
    EXPECT_EQ(r.window, !c.headless);
    Options replay;
    replay.replay = file.string();
    ApplyRecordingOptions(r, replay);
    const platform::AdNetworkSettings ads = AdNetworkSettingsFor(replay, HostKind::Window);
    EXPECT_EQ(ads.overlay, c.overlayInWindowReplay);
    EXPECT_EQ(ads.viewer, c.overlayInWindowReplay ? platform::AdViewer::Player : platform::AdViewer::WatchToEnd);
  }
}
