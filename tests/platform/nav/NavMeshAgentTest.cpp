// Agents: offset moves, paths to destinations, speed and turn rate, stopping, avoidance, and
// agents whose objects go away or whose mesh is rebuilt.
#include "platform/runtime/Log.h"
#include "platform/nav/NavTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace platform;
using namespace navtest;

namespace {

// 0 faces +z and 90 faces +x, in the range -180 to 180. The jump at the ends is why yaws are
// compared through AngleBetween.
float YawDegrees(const Transform& t) {
  const glm::vec3 f = t.Forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

// Takes the shorter way round: 179 and -179 differ by 358, which folds to 2.
float AngleBetween(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

}  // namespace

// The agent is placed as soon as it is created on an existing mesh, without a frame being run. Its
// start 0.3 above the floor is corrected at the same time. Without a path the remaining distance
// is 0, not infinity.
TEST(NavMeshAgent, JoinsAtItsObjectPositionOnTheMesh) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(WallArena()));
  NavMeshAgent& agent = nav.Agent({5, 0.3f, 5});
  EXPECT_TRUE(agent.IsOnNavMesh());
  EXPECT_EQ(nav.world.PlacedAgentCount(), 1u);
  // Put on the floor.
  EXPECT_NEAR(agent.GetTransform().Position().y, 0.0f, 0.1f);
  EXPECT_FALSE(agent.HasPath());
  EXPECT_EQ(agent.RemainingDistance(), 0.0f);
}

TEST(NavMeshAgent, OffsetMovesStopAtTheWallAndSlideAlongIt) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(WallArena()));
  NavMeshAgent& agent = nav.Agent({7, 0, 5});
  // Diagonally into the wall's face (x = 8.5 after the radius): x stops there, z goes on.
  for (int i = 0; i < 50; ++i) agent.Move({0.1f, 0, 0.05f});
  const glm::vec3 p = agent.GetTransform().Position();
  EXPECT_LT(p.x, 8.55f);
  EXPECT_GT(p.x, 8.3f);
  EXPECT_NEAR(p.z, 7.5f, 0.05f);
  // Straight into it: nothing, and no path finding round it.
  for (int i = 0; i < 50; ++i) agent.Move({0.2f, 0, 0});
  EXPECT_LT(agent.GetTransform().Position().x, 8.55f);
  EXPECT_NEAR(agent.GetTransform().Position().z, 7.5f, 0.05f);
  EXPECT_FALSE(agent.HasPath());
  // The object follows at once, not at the next frame.
  EXPECT_EQ(agent.GetTransform().Position(), agent.Position());
}

TEST(NavMeshAgent, ReachesItsDestinationRoundTheWall) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(WallArena()));
  NavMeshAgent& agent = nav.Agent({5, 0, 5});
  agent.speed = 5.0f;
  ASSERT_TRUE(agent.SetDestination({15, 0, 5}));
  // A new destination is only a request until the next frame. Until then the remaining distance is
  // infinite, so code that waits for a small distance does not mistake a pending path for an
  // arrival.
  EXPECT_TRUE(agent.PathPending());
  EXPECT_TRUE(std::isinf(agent.RemainingDistance()));
  nav.Run(kFrame);
  EXPECT_FALSE(agent.PathPending());
  EXPECT_TRUE(agent.HasPath());
  // The straight line is only 10 long. A way past z = 15.4 at x = 10, as the check below demands,
  // takes at least 2 x sqrt(5² + 10.4²), about 23.1, so the distance must be measured along the
  // path.
  EXPECT_GT(agent.RemainingDistance(), 21.0f);
  float previous = agent.RemainingDistance();
  bool shrinking = true;
  for (int i = 0; i < 60 * 10; ++i) {
    nav.engine.Frame(kFrame);
    const float remaining = agent.RemainingDistance();
    // Allows 0.05 of growth from one frame to the next. The flag collects all frames and is
    // checked once after the loop, so a fault gives one failure instead of hundreds.
    shrinking = shrinking && remaining <= previous + 0.05f;
    previous = remaining;
    const glm::vec3 p = agent.GetTransform().Position();
    // The forbidden box is 0.1 smaller than the wall grown by the agent's radius (8.6 against
    // 8.5), which leaves room for brushing along it.
    ASSERT_FALSE(p.x > 8.6f && p.x < 11.4f && p.z < 15.4f) << "inside the wall at frame " << i;
  }
  EXPECT_TRUE(shrinking);
  EXPECT_LT(agent.RemainingDistance(), 0.05f);
  EXPECT_LT(glm::distance(agent.GetTransform().Position(), glm::vec3(15, 0, 5)), 0.05f);
  EXPECT_LT(glm::length(agent.Velocity()), 0.05f);
}

// A walk over a flat floor, up a ramp onto a raised floor and back stands on the mesh's own height at every
// frame: on the flat parts, where the height is the polygon's, and on the slope, where it is looked up.
TEST(NavMeshAgent, StandsOnTheMeshsHeightOverFlatFloorsAndUpARamp) {
  NavEngine nav;
  NavBuildInput in;
  in.walkable.push_back(Floor(0, 0, 10, 6));
  // A ramp rising 1.5 m from x = 10 to x = 18 (about 10.6 degrees), then a floor at that height.
  const float rise = 1.5f, run = 8.0f;
  const float tilt = std::atan2(rise, run);
  NavBox ramp;
  ramp.world =
      glm::rotate(glm::translate(glm::mat4(1.0f), {14.0f, rise * 0.5f - 0.1f, 3.0f}), tilt, glm::vec3(0, 0, 1));
  ramp.halfExtents = glm::vec3(std::hypot(rise, run) * 0.5f, 0.1f, 3.0f);
  in.walkable.push_back(ramp);
  in.walkable.push_back(Box({21.0f, rise - 0.1f, 3.0f}, {6.0f, 0.2f, 6.0f}));
  ASSERT_TRUE(nav.world.Rebuild(in));
  NavMeshAgent& agent = nav.Agent({2, 0, 3});
  agent.speed = 4.0f;
  bool climbed = false;
  for (const glm::vec3 goal : {glm::vec3(22, rise, 3), glm::vec3(2, 0, 3)}) {
    ASSERT_TRUE(agent.SetDestination(goal));
    for (int i = 0; i < 60 * 12; ++i) {
      nav.engine.Frame(kFrame);
      const glm::vec3 p = agent.GetTransform().Position();
      const std::optional<glm::vec3> ground = nav.world.SamplePosition(p, 0.5f);
      ASSERT_TRUE(ground) << "off the mesh at frame " << i;
      ASSERT_NEAR(p.y, ground->y, 0.02f) << "at x = " << p.x << ", frame " << i;
      climbed = climbed || p.y > rise - 0.1f;
    }
    EXPECT_LT(glm::distance(agent.GetTransform().Position(), goal), 0.2f);
  }
  EXPECT_TRUE(climbed);
}

TEST(NavMeshAgent, HonoursMaximumSpeedAndTurnRate) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  NavMeshAgent& agent = nav.Agent({0, 0, 0});
  agent.speed = 2.0f;
  agent.angularSpeed = 90.0f;
  agent.acceleration = 20.0f;
  // The longest possible turn, half a circle, so the limit on turning applies over many frames.
  agent.GetTransform().SetEulerAngles({0, 180, 0});  // facing -z; the destination lies at +z
  ASSERT_TRUE(agent.SetDestination({0, 0, 10}));
  float fastest = 0.0f, largestTurn = 0.0f;
  int framesToFace = -1;
  glm::vec3 last = agent.GetTransform().Position();
  float lastYaw = YawDegrees(agent.GetTransform());
  // Four seconds at speed 2 cover at most 8 of the 10 units, so the agent is still under way at
  // the end and braking for arrival does not matter.
  for (int i = 0; i < 60 * 4; ++i) {
    nav.engine.Frame(kFrame);
    const glm::vec3 p = agent.GetTransform().Position();
    fastest = std::max(fastest, glm::distance(p, last) / static_cast<float>(kFrame));
    last = p;
    const float yaw = YawDegrees(agent.GetTransform());
    largestTurn = std::max(largestTurn, AngleBetween(yaw, lastYaw));
    lastYaw = yaw;
    // Keeps the first frame that comes within 1 degree of +z. If none does, the value stays -1 and
    // the check below fails.
    if (framesToFace < 0 && AngleBetween(yaw, 0.0f) < 1.0f) framesToFace = i + 1;
  }
  EXPECT_LE(fastest, 2.0f * 1.01f);
  EXPECT_GE(fastest, 2.0f * 0.95f);
  // At 90 degrees a second one frame may turn 1.5 degrees; 180 / 1.5 gives the 120 frames expected
  // below.
  EXPECT_LE(largestTurn, 90.0f * static_cast<float>(kFrame) + 0.01f);
  // Half a turn at 90 degrees a second takes two seconds.
  EXPECT_NEAR(framesToFace, 120, 3);
}

TEST(NavMeshAgent, WithRotationOffMovesWithoutTurning) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  NavMeshAgent& agent = nav.Agent({0, 0, 0});
  agent.updateRotation = false;
  agent.GetTransform().SetEulerAngles({0, 30, 0});
  const glm::quat before = agent.GetTransform().Rotation();
  ASSERT_TRUE(agent.SetDestination({-8, 0, 3}));
  nav.Run(2.0);
  EXPECT_GT(glm::distance(agent.GetTransform().Position(), glm::vec3(0)), 3.0f);
  // Exact equality: the rotation must not be written at all, not even with a value that is nearly
  // the same.
  EXPECT_EQ(agent.GetTransform().Rotation(), before);
}

TEST(NavMeshAgent, DestinationsOffTheMeshGoToTheNearestMeshPoint) {
  NavEngine nav;
  NavBuildInput in = OpenArena();
  in.obstacles.push_back(Wall(4, -2, 8, 2));
  ASSERT_TRUE(nav.world.Rebuild(in));
  struct Case {
    glm::vec3 target;
    glm::vec3 reached;
  } cases[] = {
      {{40, 0, 0}, {14.5f, 0, 0}},           // beyond the arena's edge
      {{-30, 0, -30}, {-14.5f, 0, -14.5f}},  // beyond its corner
      {{6, 0, 1.5f}, {6, 0, 2.5f}},          // inside the obstacle: beside its nearest face
      {{3, 5, 0}, {3, 0, 0}},                // above the floor
  };
  for (const Case& c : cases) {
    NavMeshAgent& agent = nav.Agent({-2, 0, 0});
    agent.speed = 8.0f;
    ASSERT_TRUE(agent.SetDestination(c.target));
    EXPECT_LT(glm::distance(agent.Destination(), c.reached), 0.2f) << c.target.x << ", " << c.target.z;
    nav.Run(8.0);
    EXPECT_LT(glm::distance(agent.GetTransform().Position(), c.reached), 0.25f) << c.target.x << ", " << c.target.z;
    nav.engine.Destroy(agent.Object());
    nav.Run(kFrame);
  }
}

TEST(NavMeshAgent, StoppingKeepsThePathAndReleasingResumesIt) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(WallArena()));
  NavMeshAgent& agent = nav.Agent({5, 0, 5});
  ASSERT_TRUE(agent.SetDestination({15, 0, 5}));
  nav.Run(1.0);
  const glm::vec3 held = agent.GetTransform().Position();
  const float remaining = agent.RemainingDistance();
  agent.isStopped = true;
  // The flag is a plain field that takes effect when a frame runs, so the resting place is read
  // after this frame and not before it.
  nav.Run(kFrame);
  const glm::vec3 stoppedAt = agent.GetTransform().Position();
  EXPECT_LT(glm::distance(stoppedAt, held), 0.1f);  // halts at once
  nav.Run(2.0);
  EXPECT_EQ(agent.GetTransform().Position(), stoppedAt);
  EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));
  EXPECT_TRUE(agent.HasPath());
  // The path is kept while stopped, so its length still stands. Clearing the flag is enough to go
  // on; SetDestination is not called again.
  EXPECT_NEAR(agent.RemainingDistance(), remaining, 0.2f);
  agent.isStopped = false;
  nav.Run(1.0);
  EXPECT_GT(glm::distance(agent.GetTransform().Position(), stoppedAt), 1.0f);
  nav.Run(10.0);
  EXPECT_LT(glm::distance(agent.GetTransform().Position(), glm::vec3(15, 0, 5)), 0.05f);
}

TEST(NavMeshAgent, StoppedAgentIsNotPushedByOthers) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  NavMeshAgent& still = nav.Agent({0, 0, 0}, "still");
  still.isStopped = true;
  // Comes almost straight at the stopped agent and has to get round it. The offset of 0.05 keeps
  // the meeting from being exactly head-on.
  NavMeshAgent& runner = nav.Agent({-6, 0, 0.05f}, "runner");
  ASSERT_TRUE(runner.SetDestination({6, 0, 0}));
  nav.Run(kFrame);
  // Noted after one frame, so that placing the agent on the mesh is not taken for a push.
  const glm::vec3 at = still.GetTransform().Position();
  nav.Run(6.0);
  EXPECT_EQ(still.GetTransform().Position(), at);
  EXPECT_LT(glm::distance(runner.GetTransform().Position(), glm::vec3(6, 0, 0)), 0.1f);
}

TEST(NavMeshAgent, StopsAtItsStoppingDistance) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  NavMeshAgent& agent = nav.Agent({0, 0, 0});
  agent.stoppingDistance = 2.0f;
  ASSERT_TRUE(agent.SetDestination({8, 0, 0}));
  nav.Run(6.0);
  const float gap = glm::distance(agent.GetTransform().Position(), glm::vec3(8, 0, 0));
  EXPECT_LE(gap, 2.0f);
  EXPECT_GT(gap, 1.7f);
  // The path stays after arrival, so HasPath does not tell whether an agent has reached its goal.
  EXPECT_TRUE(agent.HasPath());
}

TEST(NavMeshAgent, TwoAgentsCrossingDoNotOverlap) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  NavMeshAgent& a = nav.Agent({-6, 0, 0}, "a");
  NavMeshAgent& b = nav.Agent({6, 0, 0.01f}, "b");
  ASSERT_TRUE(a.SetDestination({6, 0, 0}));
  ASSERT_TRUE(b.SetDestination({-6, 0, 0}));
  float closest = 1e9f;
  for (int i = 0; i < 60 * 10; ++i) {
    nav.engine.Frame(kFrame);
    // Taken in each frame, as an overlap in the middle of the crossing would not show in the final
    // positions.
    closest = std::min(closest, glm::distance(a.GetTransform().Position(), b.GetTransform().Position()));
  }
  // Radii 0.5 + 0.5: they pass each other without their discs overlapping (a hair of give).
  EXPECT_GT(closest, 0.95f);
  // Both must also arrive: keeping clear by standing still would satisfy the distance check alone.
  EXPECT_LT(glm::distance(a.GetTransform().Position(), glm::vec3(6, 0, 0)), 0.1f);
  EXPECT_LT(glm::distance(b.GetTransform().Position(), glm::vec3(-6, 0, 0)), 0.1f);
}

TEST(NavMeshAgent, LeavesTheCrowdWhenDeactivatedOrDestroyedWhileMoving) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  NavMeshAgent& a = nav.Agent({-5, 0, 0}, "a");
  NavMeshAgent& b = nav.Agent({5, 0, 0}, "b");
  NavMeshAgent& c = nav.Agent({0, 0, 5}, "c");
  a.SetDestination({-5, 0, 10});
  b.SetDestination({5, 0, 10});
  c.SetDestination({0, 0, -10});
  nav.Run(0.5);
  ASSERT_EQ(nav.world.PlacedAgentCount(), 3u);

  // Deactivated: it leaves, its object stays where it was, and its path is gone.
  a.Object().SetActive(false);
  EXPECT_EQ(nav.world.PlacedAgentCount(), 2u);
  const glm::vec3 aAt = a.GetTransform().Position();
  // Destroyed mid-frame work: leaves at once; the object goes at the end of the frame.
  nav.engine.Destroy(b.Object());
  EXPECT_EQ(nav.world.PlacedAgentCount(), 1u);
  // Removed component.
  const glm::vec3 cBefore = c.GetTransform().Position();
  nav.Run(0.5);
  EXPECT_GT(glm::distance(c.GetTransform().Position(), cBefore), 0.5f);  // the others go on
  c.Object().RemoveComponent(c);
  // Counts registered agents, placed or not, so this also shows that the inactive one is no longer
  // registered.
  EXPECT_EQ(nav.world.AgentCount(), 0u);
  nav.Run(0.5);
  EXPECT_EQ(a.GetTransform().Position(), aAt);

  // Back again: placed where it stands, no path.
  a.Object().SetActive(true);
  EXPECT_TRUE(a.IsOnNavMesh());
  EXPECT_FALSE(a.HasPath());
  EXPECT_FALSE(a.HasDestination());
  nav.Run(0.5);
  EXPECT_LT(glm::distance(a.GetTransform().Position(), aAt), 0.01f);
}

TEST(NavMeshAgent, RebuildPlacesAgentsAgainAndKeepsTheirDestinations) {
  NavEngine nav;
  // An agent may exist before there is a mesh. It refuses destinations until then, and the refused
  // one is not remembered; the rebuild itself puts it on the mesh without a frame.
  NavMeshAgent& early = nav.Agent({2, 0, 2}, "early");  // before any mesh: waits
  EXPECT_FALSE(early.IsOnNavMesh());
  EXPECT_FALSE(early.SetDestination({3, 0, 3}));
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  EXPECT_TRUE(early.IsOnNavMesh());

  NavMeshAgent& walker = nav.Agent({-10, 0, 0}, "walker");
  ASSERT_TRUE(walker.SetDestination({10, 0, 0}));
  nav.Run(1.0);
  const glm::vec3 at = walker.GetTransform().Position();
  // A wall appears across the way: the walker goes round it from where it stands.
  NavBuildInput in = OpenArena();
  // Covers x 0 to 1 and z -6 to 6. With the radius of 0.5 the agent has to stay outside x -0.5 to
  // 1.5 for z within 6.5; the check in the loop is 0.1 more lenient.
  in.obstacles.push_back(Wall(0, -6, 1, 6));
  ASSERT_TRUE(nav.world.Rebuild(in));
  EXPECT_EQ(nav.world.PlacedAgentCount(), 2u);
  // The rebuild may shift the agent slightly onto the new mesh but must not send it back to its
  // start.
  EXPECT_LT(glm::distance(walker.GetTransform().Position(), at), 0.05f);
  EXPECT_TRUE(walker.HasDestination());
  bool wentRound = false;
  for (int i = 0; i < 60 * 12; ++i) {
    nav.engine.Frame(kFrame);
    const glm::vec3 p = walker.GetTransform().Position();
    // Crossing from x = -10 to 10 needs an excursion beyond the wall's end at z = 6 on one side or
    // the other; both count.
    wentRound = wentRound || std::fabs(p.z) > 6.0f;
    ASSERT_FALSE(p.x > -0.4f && p.x < 1.4f && std::fabs(p.z) < 6.4f) << "through the new wall";
  }
  EXPECT_TRUE(wentRound);
  EXPECT_LT(glm::distance(walker.GetTransform().Position(), glm::vec3(10, 0, 0)), 0.1f);
}

TEST(NavMeshAgent, WarpPutsTheAgentElsewhereAndDropsItsPath) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(WallArena()));
  NavMeshAgent& agent = nav.Agent({5, 0, 5});
  ASSERT_TRUE(agent.SetDestination({15, 0, 5}));
  nav.Run(0.5);
  // Takes effect at once and gives up the walk to the old destination.
  ASSERT_TRUE(agent.Warp({15, 0, 10}));
  EXPECT_LT(glm::distance(agent.GetTransform().Position(), glm::vec3(15, 0, 10)), 0.01f);
  EXPECT_FALSE(agent.HasPath());
  EXPECT_FALSE(agent.Warp({10, 0, 30}));  // more than the reach (2 m) from any floor
  // A refused warp leaves the agent where it was. Running on also shows that the path dropped
  // earlier does not come back.
  nav.Run(1.0);
  EXPECT_LT(glm::distance(agent.GetTransform().Position(), glm::vec3(15, 0, 10)), 0.01f);
}

TEST(NavMeshAgent, ResetPathBringsTheAgentToAHalt) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  NavMeshAgent& agent = nav.Agent({-10, 0, 0});
  ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
  nav.Run(1.0);
  agent.ResetPath();
  EXPECT_FALSE(agent.HasPath());
  EXPECT_EQ(agent.RemainingDistance(), 0.0f);
  // The path is gone at once, but the speed is only checked after further frames, as the agent may
  // need some to come to rest. Starting at x = -10, it has to end before -4.
  nav.Run(2.0);
  EXPECT_LT(glm::length(agent.Velocity()), 0.01f);
  EXPECT_LT(agent.GetTransform().Position().x, -4.0f);
}

TEST(NavMeshAgent, FollowsItsObjectWhenItIsMovedFromOutside) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  NavMeshAgent& agent = nav.Agent({0, 0, 0});
  ASSERT_TRUE(agent.SetDestination({0, 0, 10}));
  nav.Run(0.5);
  agent.GetTransform().SetPosition({-10, 0, 0});  // e.g. a spawn point
  // The agent takes over the new position in the next frame. The tolerance of 0.2 leaves room for
  // the step it walks in that same frame, since its destination is still set.
  nav.Run(kFrame);
  EXPECT_LT(glm::distance(agent.GetTransform().Position(), glm::vec3(-10, 0, 0)), 0.2f);
  nav.Run(8.0);
  EXPECT_LT(glm::distance(agent.GetTransform().Position(), glm::vec3(0, 0, 10)), 0.05f);
}

TEST(NavMeshAgent, ManyAgentsAllFindRoom) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 150; ++i)
    agents.push_back(
        &nav.Agent({-13.0f + static_cast<float>(i % 15) * 1.8f, 0, -13.0f + static_cast<float>(i / 15) * 2.5f}));
  EXPECT_EQ(nav.world.PlacedAgentCount(), 150u);
  for (NavMeshAgent* a : agents) EXPECT_TRUE(a->SetDestination(-a->GetTransform().Position()));
  nav.Run(1.0);
  for (NavMeshAgent* a : agents) EXPECT_TRUE(a->HasPath());
}

TEST(NavMeshAgent, ReportsBadSettingsAndMissingWorldOnce) {
  {
    // In a block of its own, so this engine and its log capture are gone before the second half
    // counts messages.
    Engine engine;  // no navigation world
    LogCapture log;
    GameObject& o = engine.CreateObject("lost");
    NavMeshAgent& agent = o.AddComponent<NavMeshAgent>();
    // Switching off and on makes the agent look for its world a second time; the message must
    // still appear only once.
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(log.Count("no NavigationWorld"), 1);
    EXPECT_FALSE(agent.SetDestination({1, 0, 1}));
    agent.Move({1, 0, 0});
    EXPECT_EQ(o.GetTransform().Position(), glm::vec3(0.0f));
  }
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  LogCapture log;
  NavMeshAgent& agent = nav.Agent({0, 0, 0}, "bad");
  agent.speed = -3.0f;
  ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
  // About sixty frames meet the bad speed, yet it is logged once. The destination is accepted all
  // the same, and the agent stays where it is.
  nav.Run(1.0);
  EXPECT_EQ(log.Count("speed = -3"), 1);
  EXPECT_LT(glm::distance(agent.GetTransform().Position(), glm::vec3(0.0f)), 0.01f);

  NavMeshAgent& far = nav.Agent({0, 0, 40}, "far");
  EXPECT_FALSE(far.IsOnNavMesh());
  far.Move({1, 0, 0});
  // Called twice so that a message for each ignored Move would raise the count below to 3.
  far.Move({1, 0, 0});
  nav.Run(0.5);
  EXPECT_EQ(log.Count("'far'"), 2);  // off the mesh once, Move ignored once
  // Its object brought onto the arena: it joins there.
  far.GetTransform().SetPosition({3, 0, 3});
  // An agent off the mesh joins when a frame finds its object in reach of the floor; no call to
  // Warp is needed.
  nav.Run(kFrame);
  EXPECT_TRUE(far.IsOnNavMesh());
  EXPECT_TRUE(far.SetDestination({6, 0, 3}));
}

namespace {

// Notes where its object stands in Update and in LateUpdate.
class PositionProbe : public Component {
 public:
  glm::vec3 inUpdate{0.0f}, inLateUpdate{0.0f};

 protected:
  void Update() override { inUpdate = GetTransform().Position(); }
  void LateUpdate() override { inLateUpdate = GetTransform().Position(); }
};

}  // namespace

TEST(NavMeshAgent, AdvancesBetweenUpdateAndLateUpdate) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  NavMeshAgent& agent = nav.Agent({0, 0, 0});
  PositionProbe& probe = agent.Object().AddComponent<PositionProbe>();
  ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
  nav.Run(0.5);
  const glm::vec3 before = agent.GetTransform().Position();
  nav.engine.Frame(kFrame);
  // Agents are moved after Update and before LateUpdate. Code that reads an agent's position in
  // Update therefore sees the previous frame's, while a follower working in LateUpdate sees the
  // current one.
  EXPECT_EQ(probe.inUpdate, before);
  EXPECT_GT(probe.inLateUpdate.x, before.x);
  EXPECT_EQ(probe.inLateUpdate, agent.GetTransform().Position());
}

TEST(NavMeshAgent, SameScriptSameMovement) {
  // Builds the engine, mesh and agents afresh in each call, so nothing carries over from one run
  // to the next.
  auto run = [] {
    NavEngine nav;
    NavBuildInput in = WallArena();
    EXPECT_TRUE(nav.world.Rebuild(in));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i) {
      agents.push_back(&nav.Agent({2.0f + static_cast<float>(i), 0, 2.0f + static_cast<float>(i % 3)}));
      agents.back()->SetDestination({18.0f - static_cast<float>(i), 0, 4.0f + static_cast<float>(i)});
    }
    nav.Run(3.0);
    agents[2]->isStopped = true;
    agents[4]->Move({0, 0, 1});
    nav.Run(3.0);
    std::vector<glm::vec3> out;
    for (NavMeshAgent* a : agents) out.push_back(a->GetTransform().Position());
    return out;
  };
  // Compares the positions exactly, so movement that depended on the clock, on addresses or on
  // unseeded random numbers would show up here.
  EXPECT_EQ(run(), run());
}

TEST(NavMeshAgent, OffsetMovesAndPushesDoNotTurnTheObject) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  NavMeshAgent& steered = nav.Agent({0, 0, -1}, "steered");
  // Faces +x while the steps below go along +z, so any turning towards the movement would change
  // the rotation.
  steered.GetTransform().SetEulerAngles({0, 90, 0});
  const glm::quat facing = steered.GetTransform().Rotation();
  for (int i = 0; i < 60; ++i) {
    // Sixty steps of 1/60 add up to 1, taking z from -1 to 0.
    steered.Move({0, 0, 1.0f / 60.0f});
    nav.engine.Frame(kFrame);
  }
  EXPECT_NEAR(steered.GetTransform().Position().z, 0.0f, 0.01f);
  // Another agent turns up overlapping it, heading for its spot, and shoves it aside.
  NavMeshAgent& runner = nav.Agent({0.3f, 0, 0.1f}, "runner");
  ASSERT_TRUE(runner.SetDestination({0, 0, 0}));
  float shoved = 0.0f;
  for (int i = 0; i < 60 * 4; ++i) {
    nav.engine.Frame(kFrame);
    // Keeps the largest displacement, because the agent may be pushed away and drift back before
    // the loop ends.
    shoved = std::max(shoved, glm::distance(steered.GetTransform().Position(), glm::vec3(0.0f)));
  }
  EXPECT_GT(shoved, 0.1f);
  EXPECT_EQ(steered.GetTransform().Rotation(), facing);
}

TEST(NavMeshAgent, ArrivesWithinToleranceAndInAboutThePathsTime) {
  NavEngine nav;
  NavBuildInput in = WallArena();
  in.obstacles.push_back(Wall(3, 9, 6, 10));  // a second wall, so that some paths turn twice
  ASSERT_TRUE(nav.world.Rebuild(in));
  struct Case {
    glm::vec3 from, to;
  } cases[] = {
      {{5, 0, 5}, {15, 0, 5}},          // round the long wall's end
      {{15, 0, 2}, {4.5f, 0, 12}},      // round both walls
      {{2, 0, 2}, {2.5f, 0, 2.2f}},     // a step away
      {{18, 0, 18}, {1.5f, 0, 18.5f}},  // straight along the open side
      {{7, 0, 14}, {12, 0, 14}},        // a corner a metre away, then back down
  };
  for (const Case& c : cases) {
    const std::vector<glm::vec3> path = nav.world.FindPath(c.from, c.to);
    ASSERT_GE(path.size(), 2u);
    float length = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) length += glm::distance(path[i - 1], path[i]);
    NavMeshAgent& agent = nav.Agent(c.from);
    agent.speed = 4.0f;
    agent.acceleration = 40.0f;
    agent.stoppingDistance = 0.05f;
    ASSERT_TRUE(agent.SetDestination(c.to));
    int frames = 0;
    while (frames < 60 * 20 && glm::distance(agent.GetTransform().Position(), c.to) > 0.1f) {
      nav.engine.Frame(kFrame);
      ++frames;
    }
    nav.Run(1.0);
    const float seconds = static_cast<float>(frames * kFrame);
    // Start, the slowing down over the last two radii and the turns cost about half a second.
    EXPECT_LT(seconds, length / 4.0f + 0.6f) << c.to.x << ", " << c.to.z << ": " << length << " m";
    EXPECT_LT(glm::distance(agent.GetTransform().Position(), c.to), 0.06f) << c.to.x << ", " << c.to.z;
    EXPECT_LT(glm::length(agent.Velocity()), 0.01f);
    nav.engine.Destroy(agent.Object());
    nav.Run(kFrame);
  }
}

TEST(NavMeshAgent, SixtyFourHeadingForOnePointSettleRoundItWithoutOverlapping) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));
  std::vector<NavMeshAgent*> agents;
  const glm::vec3 candle(2, 0, 1);
  for (int i = 0; i < 64; ++i) {
    // A ring of starts round the point, some near, some far, in no tidy order.
    const float angle = static_cast<float>(i) * 2.399f;
    const float reach = 5.0f + static_cast<float>((i * 7) % 8);
    NavMeshAgent& a = nav.Agent(candle + glm::vec3(std::cos(angle) * reach, 0, std::sin(angle) * reach));
    a.radius = 0.4f;
    a.speed = 5.0f;
    a.acceleration = 40.0f;
    a.stoppingDistance = 0.05f;
    agents.push_back(&a);
  }
  for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination(candle));
  nav.Run(12.0);
  // Settled: over a further second nobody moves more than a few centimetres.
  std::vector<glm::vec3> before;
  for (NavMeshAgent* a : agents) before.push_back(a->GetTransform().Position());
  float closest = 1e9f, fastest = 0.0f;
  for (int f = 0; f < 60; ++f) {
    nav.engine.Frame(kFrame);
    for (size_t i = 0; i < agents.size(); ++i) {
      fastest = std::max(fastest, glm::length(agents[i]->Velocity()));
      for (size_t j = i + 1; j < agents.size(); ++j)
        closest = std::min(closest,
                           glm::distance(agents[i]->GetTransform().Position(), agents[j]->GetTransform().Position()));
    }
  }
  float moved = 0.0f, farthest = 0.0f;
  for (size_t i = 0; i < agents.size(); ++i) {
    moved = std::max(moved, glm::distance(before[i], agents[i]->GetTransform().Position()));
    farthest = std::max(farthest, glm::distance(agents[i]->GetTransform().Position(), candle));
  }
  EXPECT_LT(moved, 0.05f);
  EXPECT_LT(fastest, 0.3f);
  // Discs of 0.8 m packed round the point: no two overlap by more than a few centimetres...
  EXPECT_GT(closest, 0.8f - 0.05f);
  // ... and they stand packed, not scattered: 64 discs fill a circle of about 3.6 m radius.
  EXPECT_LT(farthest, 5.0f);
  // Someone stands on the point itself.
  float nearest = 1e9f;
  for (NavMeshAgent* a : agents) nearest = std::min(nearest, glm::distance(a->GetTransform().Position(), candle));
  EXPECT_LT(nearest, 0.5f);
}
