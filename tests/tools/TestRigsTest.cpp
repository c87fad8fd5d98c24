// The test-scene rigs: the skin switcher's looks, the navigation tester's clicks and measured velocity,
// and both scenes as the program opens them.
#include "support/TempDir.h"
#include "platform/camera/CameraSystem.h"
#include "platform/content/Content.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Renderable.h"
#include "support/ProgramRun.h"
#include "tools/NavMeshTester.h"
#include "tools/SkinTest.h"
#include "tools/TestScenes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace emberfrost::testing {
namespace {

// A model with a body and six costume parts as its children. Shown() reads back which parts are
// active, while the body's colour and emissive tell which material was applied.
class SkinTestRig : public ::testing::Test {
 protected:
  platform::Engine engine;
  SkinTest* rig = nullptr;
  platform::Renderable* body = nullptr;
  // Holds the parts in the order they were created; Shown() reports in that order, so expected
  // lists must be written in it too.
  std::vector<platform::GameObject*> everything;

  void SetUp() override {
    platform::GameObject& model = engine.CreateObject("Model");
    rig = &model.AddComponent<SkinTest>();
    body = &engine.CreateObject("Body", &model.GetTransform()).AddComponent<platform::Renderable>();
    rig->charRenderer = body;
    // Creates a part under the model and records it in `everything`, so that no part can be left
    // out of Shown().
    auto part = [&](const char* name) {
      platform::GameObject* o = &engine.CreateObject(name, &model.GetTransform());
      everything.push_back(o);
      return o;
    };
    rig->IceKingCrown = part("Crown");
    // Braced lists are evaluated from left to right, so "Hat" is created, and later reported,
    // before "Glasses".
    rig->SkinBluesBro = {part("Hat"), part("Glasses")};
    rig->SkinDemon = {part("Horns"), part("Tail"), part("Cape")};
    rig->SkinHippie = {part("Flowers")};
    // The three materials differ in colour, so comparing the body's colour is enough to tell them
    // apart.
    rig->FireMaterial = {{1.0f, 0.4f, 0.1f, 1.0f}, {0.2f, 0.05f, 0.0f}};
    rig->IceMaterial = {{0.4f, 0.7f, 1.0f, 1.0f}, {0.0f, 0.05f, 0.1f}};
    rig->neutralMaterial = {{0.7f, 0.7f, 0.7f, 1.0f}, {0.0f, 0.0f, 0.0f}};
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    // Asks for each part's own active flag, which is what the rig switches, independent of the
    // model above it.
    for (platform::GameObject* o : everything)
      if (o->ActiveSelf()) out.push_back(o->Name());
    return out;
  }
};

TEST_F(SkinTestRig, IceKingAfterDemonLeavesOnlyTheCrownAndTheIceMaterial) {
  // A known material is put on first, so the check after the costume can show that it was left
  // alone.
  rig->SetFireMaterial();
  rig->DemonSkin();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Horns", "Tail", "Cape"}));
  EXPECT_EQ(body->colour, rig->FireMaterial.colour);  // a costume leaves the material alone
  // Does both jobs at once: it hides the demon parts in favour of the crown and replaces the fire
  // material with the ice one.
  rig->IceKingDefault();
  EXPECT_EQ(Shown(), std::vector<std::string>{"Crown"});
  EXPECT_EQ(body->colour, rig->IceMaterial.colour);
  EXPECT_EQ(body->emissive, rig->IceMaterial.emissive);
}

TEST_F(SkinTestRig, EachButtonShowsItsLookAlone) {
  // Plain functions rather than pointers to members: GCC's UBSan misreads a call through a member
  // pointer here as an access at a bad address.
  const struct {
    void (*action)(SkinTest&);
    std::vector<std::string> shown;
  } cases[] = {
      {[](SkinTest& t) { t.BluesBroSkin(); }, {"Hat", "Glasses"}},
      {[](SkinTest& t) { t.HippieSkin(); }, {"Flowers"}},
      {[](SkinTest& t) { t.FireCharDefault(); }, {}},
      {[](SkinTest& t) { t.DisableAllObjects(); }, {}},
  };
  // Each case starts with the demon's three parts showing, so an action that merely added its own
  // parts, or did nothing, would fail.
  for (const auto& c : cases) {
    rig->IceKingDefault();
    rig->DemonSkin();
    c.action(*rig);
    EXPECT_EQ(Shown(), c.shown);
  }
  // The loop compares parts alone, so the material side of the fire default and of the neutral
  // button is checked here.
  rig->FireCharDefault();
  EXPECT_EQ(body->colour, rig->FireMaterial.colour);
  rig->SetNeutralMaterial();
  EXPECT_EQ(body->colour, rig->neutralMaterial.colour);
}

// The NavMeshTester scene itself, on an engine with the services the window host gives it.
class NavMeshTesterScene : public ::testing::Test {
 protected:
  platform::Engine engine;
  NavMeshTester* tester = nullptr;

  void SetUp() override {
    engine.AddService(std::make_unique<platform::Content>(std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content"));
    auto& cameras = engine.AddService(std::make_unique<platform::CameraSystem>(engine));
    engine.AddSystem(&cameras);
    engine.AddSystem(&engine.AddService(std::make_unique<platform::NavigationWorld>(engine)));
    platform::PhysicsWorld::Install(engine);
    engine.GetInput().SetScreenSize({540.0f, 960.0f});
    RegisterTestScenes(engine);
    engine.LoadSceneNow(kNavMeshTesterScene);
    tester = engine.FindObjectOfType<NavMeshTester>();
    ASSERT_NE(tester, nullptr);
  }
  void Frame(std::optional<glm::vec2> press = std::nullopt) {
    platform::Input& input = engine.GetInput();
    input.BeginFrame();
    if (press) input.PushPointer({platform::PointerEvent::Kind::Press, *press, 0});
    engine.Frame(1.0 / 60.0);
    if (press) {
      input.BeginFrame();
      input.PushPointer({platform::PointerEvent::Kind::Release, *press, 0});
      engine.Frame(1.0 / 60.0);
    }
  }
};

// The velocity is the change of position over the frame time, and the first frame has the origin
// as its previous position. An agent starting 2 m away would therefore measure 120 m/s for one
// frame.
TEST_F(NavMeshTesterScene, TheFirstFrameMeasuresFromTheOriginAndTheAgentDoesNotTurn) {
  const glm::vec3 start = tester->GetTransform().Position();
  // Far enough from the origin for the first measurement to stand out from rest.
  ASSERT_GT(glm::length(start), 1.0f);
  Frame();
  // Dividing by 1/60 s is multiplying by 60; the margin of 0.6 times the distance is one percent
  // of the result.
  EXPECT_NEAR(tester->currentSpeed, glm::length(start) * 60.0f, glm::length(start) * 0.6f);
  EXPECT_FALSE(tester->agent->updateRotation);
  EXPECT_EQ(tester->cam, engine.GetService<platform::CameraSystem>());
  Frame();
  EXPECT_NEAR(tester->currentSpeed, 0.0f, 1e-3f);  // standing still
  // Standing still gives a zero direction, not the NaN that normalizing a zero vector would
  // produce.
  EXPECT_EQ(tester->currentDir, glm::vec3(0.0f));
}

TEST_F(NavMeshTesterScene, AClickOnTheFloorSendsTheAgentAndAClickOnNothingChangesNothing) {
  // Gets the large first measurement from the origin out of the way before the clicks.
  Frame();
  Frame(glm::vec2(270.0f, 20.0f));  // the sky above the arena
  // Still the zero vector, since no click has hit anything yet.
  EXPECT_EQ(tester->raycastHitPos, glm::vec3(0.0f));
  EXPECT_FALSE(tester->agent->HasDestination());

  Frame(glm::vec2(400.0f, 380.0f));
  const glm::vec3 hit = tester->raycastHitPos;
  EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
  ASSERT_TRUE(tester->agent->HasDestination());
  // The agent's destination need not equal the clicked point exactly; up to 0.3 m apart is
  // accepted.
  EXPECT_NEAR(glm::distance(tester->agent->Destination(), hit), 0.0f, 0.3f);
  const glm::quat facing = tester->GetTransform().Rotation();
  // Half a second of frames lets the agent get up to speed before it is measured.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_GT(tester->currentSpeed, 1.0f);  // under way, at up to its speed of 5 m/s
  EXPECT_LT(tester->currentSpeed, 5.5f);
  EXPECT_NEAR(glm::length(tester->currentDir), 1.0f, 1e-4f);
  // Compared exactly: the agent moves without turning, so not even a small change is expected.
  EXPECT_EQ(tester->GetTransform().Rotation(), facing);

  Frame(glm::vec2(270.0f, 20.0f));  // nothing hit: the agent keeps going to the floor point
  EXPECT_EQ(tester->raycastHitPos, hit);
  EXPECT_NEAR(glm::distance(tester->agent->Destination(), hit), 0.0f, 0.3f);
}

std::string RunTestScene(const std::string& arguments, int& status) {
  const TempDir dir{"emberfrost-test-scenes"};
  const ShellRun run = RunProgram("--headless --log-level warn --data-dir '" + dir.Path().string() + "' --content '" +
                                  EMBERFROST_SOURCE_DIR + "/content' " + arguments);
  status = run.status;
  return run.output;
}

TEST(TestScenes, TheProgramOpensEachTestSceneByName) {
  for (const char* scene : {kSkinTestScene, kNavMeshTesterScene}) {
    int status = -1;
    const std::string out = RunTestScene(std::string("--scene ") + scene + " --frames 30", status);
    EXPECT_EQ(status, 0) << scene << ": " << out;
    // The log is joined to the output, so an error that was logged but did not change the exit
    // status still fails the test.
    EXPECT_EQ(out.find("error"), std::string::npos) << scene << ": " << out;
  }
}

}  // namespace
}  // namespace emberfrost::testing
