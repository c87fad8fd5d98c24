#include "platform/camera/CameraSystem.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

using namespace platform;

namespace {

// Gives each test its own engine with a camera system and a portrait screen of 540 by 960, whose
// centre is (270, 480).
class CameraSystemTest : public ::testing::Test {
 protected:
  // The engine takes ownership of the system and hands back the reference kept here. Being a
  // service does not make it run, so it is also added as a system in the body.
  CameraSystemTest() : cameras(engine.AddService(std::make_unique<CameraSystem>(engine))) {
    engine.AddSystem(&cameras);
    cameras.SetScreenSize(glm::vec2(540.0f, 960.0f));
  }
  // The returned reference belongs to an object in the engine and must not be used once that
  // object is destroyed. Cameras of equal priority are ranked by when they were enabled, so the
  // order of these calls matters.
  VirtualCamera& MakeCamera(const char* name, int priority, glm::vec3 position) {
    GameObject& o = engine.CreateObject(name);
    o.GetTransform().SetPosition(position);
    auto& cam = o.AddComponent<VirtualCamera>();
    cam.priority = priority;
    return cam;
  }
  // Must be declared before the reference below, because members are built in this order and the
  // reference is obtained from the engine.
  Engine engine;
  CameraSystem& cameras;
};

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps, const char* what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

}  // namespace

TEST_F(CameraSystemTest, HighestPriorityCameraIsShownAtOnceOnTheFirstFrame) {
  MakeCamera("Follow", 10, {0, 5, 0});
  VirtualCamera& upper = MakeCamera("Upper", 20, {0, 30, -5});
  engine.Frame(0.1);
  EXPECT_EQ(cameras.LiveCamera(), &upper);
  // There is no earlier view to blend from on the first frame, so the blend time plays no part.
  EXPECT_FALSE(cameras.IsBlending());
  ExpectNear(cameras.MainPose().position, {0, 30, -5}, 1e-5f, "upper camera pose");
}

TEST_F(CameraSystemTest, LoweringPriorityBlendsWithEaseInOutAndReachesTheNewCamera) {
  VirtualCamera& follow = MakeCamera("Follow", 10, {10, 0, 0});
  VirtualCamera& upper = MakeCamera("Upper", 20, {0, 0, 0});
  follow.fieldOfView = 40.0f;
  upper.fieldOfView = 60.0f;
  cameras.blendTime = 2.0f;
  engine.Frame(0.1);
  upper.priority = 0;  // FocusToGame
  engine.Frame(0.1);   // the switch is seen: blend at 0
  EXPECT_EQ(cameras.LiveCamera(), &follow);
  EXPECT_TRUE(cameras.IsBlending());
  ExpectNear(cameras.MainPose().position, {0, 0, 0}, 1e-5f, "blend start");
  for (int i = 0; i < 5; ++i) engine.Frame(0.1);  // 0.5 s: a quarter of the way in time
  const float quarter = cameras.MainPose().position.x;
  EXPECT_GT(quarter, 0.0f);
  EXPECT_LT(quarter, 2.5f);                       // eased in: behind a linear blend
  for (int i = 0; i < 5; ++i) engine.Frame(0.1);  // 1 s: half-way
  EXPECT_NEAR(cameras.BlendProgress(), 0.5f, 1e-4f);
  ExpectNear(cameras.MainPose().position, {5, 0, 0}, 1e-3f, "blend midpoint");
  EXPECT_NEAR(cameras.MainPose().fieldOfView, 50.0f, 1e-3f);
  for (int i = 0; i < 10; ++i) engine.Frame(0.1);
  EXPECT_FALSE(cameras.IsBlending());
  ExpectNear(cameras.MainPose().position, {10, 0, 0}, 1e-4f, "blend end");
}

TEST_F(CameraSystemTest, TiesGoToTheLaterEnabledAndDisabledCamerasDoNotCount) {
  VirtualCamera& a = MakeCamera("A", 10, {1, 0, 0});
  VirtualCamera& b = MakeCamera("B", 10, {2, 0, 0});
  cameras.blendTime = 0.0f;
  engine.Frame(0.1);
  // Both have priority 10, and B was created and enabled after A.
  EXPECT_EQ(cameras.LiveCamera(), &b);
  a.SetEnabled(false);
  a.SetEnabled(true);  // enabled again, now the later one
  engine.Frame(0.1);
  EXPECT_EQ(cameras.LiveCamera(), &a);
  // Deactivating the object takes its camera out of the choice although the component itself stays
  // enabled.
  a.Object().SetActive(false);
  engine.Frame(0.1);
  EXPECT_EQ(cameras.LiveCamera(), &b);
  ExpectNear(cameras.MainPose().position, {2, 0, 0}, 1e-5f, "cut with blend time 0");
}

TEST_F(CameraSystemTest, FollowAndLookAtTargetsFrameTheTargetAndAGoneTargetIsIgnored) {
  GameObject& player = engine.CreateObject("Player");
  player.GetTransform().SetPosition({3, 0, 4});
  VirtualCamera& cam = MakeCamera("Follow", 10, {0, 0, 0});
  cam.followOffset = {0, 10, -10};
  cam.SetFollow(&player.GetTransform());
  cam.SetLookAt(&player.GetTransform());
  engine.Frame(0.1);
  // The offset is added to the target's position: (3, 0, 4) + (0, 10, -10) = (3, 10, -6). The
  // camera's own position of (0, 0, 0) is replaced.
  ExpectNear(cameras.MainPose().position, {3, 10, -6}, 1e-5f, "follow offset");
  ExpectNear(cameras.Forward(), glm::normalize(glm::vec3(0, -10, 10)), 1e-5f, "looks at the player");
  // The player lies on the view axis, so it has to land at the centre of the screen.
  const glm::vec3 onScreen = cameras.WorldToScreenPoint({3, 0, 4});
  EXPECT_NEAR(onScreen.x, 270.0f, 1e-2f);
  EXPECT_NEAR(onScreen.y, 480.0f, 1e-2f);
  engine.Destroy(player);
  // A destroyed object is released at the end of a frame, so a second frame is needed to update
  // the camera with its target really gone.
  engine.Frame(0.1);
  engine.Frame(0.1);
  // The camera reports no target instead of keeping a pointer to a released transform.
  EXPECT_EQ(cam.Follow(), nullptr);
  ExpectNear(cameras.MainPose().position, {3, 10, -6}, 1e-5f, "stays where it was framed");
}

TEST_F(CameraSystemTest, WorldToScreenToRayRoundTrip) {
  CameraPose pose;
  pose.position = {2, 12, -9};
  // LookRotation takes a direction and not a point, hence the subtraction. The direction need not
  // have unit length.
  pose.rotation = LookRotation(glm::vec3(0, 0, 1.5f) - pose.position);
  pose.fieldOfView = 50.0f;
  cameras.SetMainPose(pose);
  const glm::vec3 points[] = {{0, 0, 1.5f}, {-4, 0, 6}, {5, 1, -2}, {3, 2, 10}};
  for (const glm::vec3& p : points) {
    const glm::vec3 screen = cameras.WorldToScreenPoint(p);
    // A point behind the camera has a negative depth and its screen position cannot be turned back
    // into a ray through it, so the test stops here in that case.
    ASSERT_GT(screen.z, 0.0f);
    const Ray ray = cameras.ScreenPointToRay(glm::vec2(screen));
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // The ray passes through the point.
    const float along = glm::dot(p - ray.origin, ray.direction);
    // The screen point alone does not tell how far away the world point was. Projecting onto the
    // ray finds that distance, which works because the direction has unit length.
    ExpectNear(ray.GetPoint(along), p, 1e-3f, "ray through the projected point");
    // Viewport is the screen divided by its size.
    const glm::vec2 viewport = cameras.ScreenToViewportPoint(glm::vec2(screen));
    EXPECT_NEAR(viewport.x, screen.x / 540.0f, 1e-6f);
    const glm::vec2 back = cameras.ViewportToScreenPoint(viewport);
    EXPECT_NEAR(back.y, screen.y, 1e-3f);
  }
}

TEST_F(CameraSystemTest, ScreenAxesFollowTheWorldAxesAndMatricesAgreeWithTheConversion) {
  CameraPose pose;  // at the origin looking along +Z
  pose.fieldOfView = 60.0f;
  cameras.SetMainPose(pose);
  const glm::vec3 right = cameras.WorldToScreenPoint({1, 0, 5});
  const glm::vec3 up = cameras.WorldToScreenPoint({0, 1, 5});
  EXPECT_GT(right.x, 270.0f);  // +X is to the right
  EXPECT_LT(up.y, 480.0f);     // +Y is up (screen y grows downwards)
  // The z value is the depth along the view axis, 5, and not the straight distance to the point,
  // which would be the root of 26.
  EXPECT_NEAR(right.z, 5.0f, 1e-5f);
  const glm::vec3 behind = cameras.WorldToScreenPoint({0, 0, -5});
  EXPECT_LT(behind.z, 0.0f);

  // The renderer's matrices put the same point at the same pixel.
  const glm::vec3 p(1.5f, -0.5f, 7.0f);
  const glm::vec4 clip = cameras.ProjectionMatrix() * cameras.ViewMatrix() * glm::vec4(p, 1.0f);
  // Dividing by w gives coordinates from -1 to 1 with y pointing up. The checks below scale them
  // to pixels and flip y, because screen y grows downwards.
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  const glm::vec3 screen = cameras.WorldToScreenPoint(p);
  EXPECT_NEAR((ndc.x + 1.0f) * 0.5f * 540.0f, screen.x, 1e-2f);
  EXPECT_NEAR((1.0f - ndc.y) * 0.5f * 960.0f, screen.y, 1e-2f);
}

TEST_F(CameraSystemTest, ScreenSizeComesFromInputUnlessTheHostSetsIt) {
  // Clears the size set by the fixture, which would otherwise hide the one from the input.
  cameras.SetScreenSize(std::nullopt);
  engine.GetInput().SetScreenSize({800.0f, 600.0f});
  EXPECT_EQ(cameras.ScreenSize(), glm::vec2(800.0f, 600.0f));
  cameras.SetScreenSize(glm::vec2(1280.0f, 720.0f));
  EXPECT_EQ(cameras.ScreenSize(), glm::vec2(1280.0f, 720.0f));
}

TEST_F(CameraSystemTest, DestroyedLiveCameraIsBlendedAwayFromItsLastPose) {
  MakeCamera("Low", 5, {10, 0, 0});
  VirtualCamera& high = MakeCamera("High", 20, {0, 0, 0});
  cameras.blendTime = 1.0f;
  engine.Frame(0.1);
  // The system must hold its own record of the last pose, since this camera can no longer be asked
  // for it during the blend.
  engine.Destroy(high.Object());
  engine.Frame(0.1);  // the low camera takes over; the high one is released at the end of the frame
  EXPECT_TRUE(cameras.IsBlending());
  ExpectNear(cameras.MainPose().position, {0, 0, 0}, 1e-5f, "blend starts at the outgoing camera");
  // Five frames are 0.5 s of the 1 s blend, so x is midway between 0 and 10.
  for (int i = 0; i < 5; ++i) engine.Frame(0.1);
  ExpectNear(cameras.MainPose().position, {5, 0, 0}, 1e-3f, "half-way from the released camera's pose");
}

TEST_F(CameraSystemTest, ALoadedSceneCutsToItsCameraInsteadOfBlendingFromTheLastScene) {
  cameras.blendTime = 2.0f;
  // The function runs at each load of the scene, so the second load below makes a new "Upper"
  // camera.
  engine.RegisterScene("Level", [this](Engine&) { MakeCamera("Upper", 20, {0, 30, -5}); });
  engine.LoadSceneNow("Level");
  MakeCamera("Follow", 30, {8, 5, 8});  // play moved the view away, as a level does by its end
  engine.Frame(0.1);
  // Three seconds outlast the 2 s blend, so the view is at rest before the scene is loaded again.
  for (int i = 0; i < 30; ++i) engine.Frame(0.1);
  ExpectNear(cameras.MainPose().position, {8, 5, 8}, 1e-4f, "the follow camera at rest");

  // The "Follow" camera has the higher priority and would still win if it survived this load. The
  // check below therefore also shows that the old scene's cameras are gone.
  engine.LoadSceneNow("Level");
  engine.Frame(0.1);
  EXPECT_FALSE(cameras.IsBlending());
  ExpectNear(cameras.MainPose().position, {0, 30, -5}, 1e-5f, "the new scene's camera at once");
}

namespace {

// Where the ray through a viewport point meets the ground y = 0.
glm::vec3 GroundAt(const CameraSystem& cameras, glm::vec2 viewport) {
  const Ray ray = cameras.ViewportPointToRay(viewport);
  // Solves origin.y + t * direction.y = 0 for t. From a height of 15 with direction.y at -0.5, t
  // is 30. The ray must not be level, and for a point in front of the camera it has to slope down
  // to the ground.
  return ray.GetPoint(-ray.origin.y / ray.direction.y);
}

}  // namespace

TEST_F(CameraSystemTest, AConfinedFollowCameraKeepsItsUncoveredViewOnTheArenaWherePossible) {
  GameObject& target = engine.CreateObject("Target");
  VirtualCamera& cam = MakeCamera("Follow", 10, glm::vec3(0.0f));
  cam.followOffset = {0.0f, 15.0f, -9.0f};
  cam.SetFollow(&target.GetTransform());
  cam.SetLookAt(&target.GetTransform());
  GroundFrame frame;
  frame.min = {-11.0f, -11.0f};
  frame.max = {11.0f, 11.0f};
  frame.margin = 1.0f;
  frame.topCovered = 0.1f;
  frame.bottomCovered = 0.05f;
  cam.confine = frame;
  const glm::quat unconfined = LookRotation(-cam.followOffset);
  struct Case {
    glm::vec3 at;
    const char* where;
  } cases[] = {{{0, 0, 0}, "centre"},
               {{10, 0, 10}, "north-east corner"},
               {{-10, 0, -10}, "south-west corner"},
               {{0, 0, 10.5f}, "north wall"},
               {{-10.5f, 0, 0}, "west wall"}};
  for (const Case& c : cases) {
    target.GetTransform().SetPosition(c.at);
    cameras.Refresh();
    // The camera only slides: it looks the way it would unconfined.
    EXPECT_NEAR(std::abs(glm::dot(cameras.MainPose().rotation, unconfined)), 1.0f, 1e-4f) << c.where;
    const glm::vec3 far = GroundAt(cameras, {0.5f, frame.topCovered});
    const glm::vec3 near = GroundAt(cameras, {0.5f, 1.0f - frame.bottomCovered});
    const glm::vec3 left = GroundAt(cameras, {0.0f, 0.5f * (frame.topCovered + 1.0f - frame.bottomCovered)});
    const glm::vec3 right = GroundAt(cameras, {1.0f, 0.5f * (frame.topCovered + 1.0f - frame.bottomCovered)});
    // The view of this camera is smaller than the arena both ways: it never shows more than the margin past it.
    EXPECT_LE(far.z, frame.max.y + frame.margin + 1e-3f) << c.where;
    EXPECT_GE(near.z, frame.min.y - frame.margin - 1e-3f) << c.where;
    EXPECT_GE(std::min(left.x, right.x), frame.min.x - frame.margin - 1e-3f) << c.where;
    EXPECT_LE(std::max(left.x, right.x), frame.max.x + frame.margin + 1e-3f) << c.where;
  }
  // Inside, away from the walls, it follows the target exactly.
  target.GetTransform().SetPosition({1.0f, 0.0f, -2.0f});
  cameras.Refresh();
  ExpectNear(cameras.MainPose().position, glm::vec3(1.0f, 0.0f, -2.0f) + cam.followOffset, 1e-4f, "inside");
}

// Kept inside the middle 70 % of the uncovered band, the followed point is never left at the screen's edge
// by the arena's wall: at a corner the camera shows more ground past the wall instead. Without it, the
// same corner puts the point near the edge.
TEST_F(CameraSystemTest, AFollowedPointKeptInsideTheMiddleOfTheFreeBandStaysThereAtTheWalls) {
  GameObject& target = engine.CreateObject("Target");
  VirtualCamera& cam = MakeCamera("Follow", 10, glm::vec3(0.0f));
  cam.followOffset = {0.0f, 15.0f, -9.0f};
  cam.SetFollow(&target.GetTransform());
  cam.SetLookAt(&target.GetTransform());
  GroundFrame frame;
  frame.min = {-11.0f, -11.0f};
  frame.max = {11.0f, 11.0f};
  frame.margin = 1.0f;
  frame.topCovered = 0.17f;
  frame.bottomCovered = 0.06f;
  const float bandTop = frame.topCovered, bandBottom = 1.0f - frame.bottomCovered;
  const float bandMiddle = 0.5f * (bandTop + bandBottom), keepHalf = 0.35f * (bandBottom - bandTop);
  struct Case {
    glm::vec3 at;
    const char* where;
  } cases[] = {{{10.5f, 0, 10.5f}, "north-east corner"},
               {{-10.5f, 0, -10.5f}, "south-west corner"},
               {{0, 0, 10.8f}, "north wall"},
               {{-10.8f, 0, 0}, "west wall"},
               {{0, 0, -10.8f}, "south wall"}};
  for (bool keep : {false, true}) {
    frame.keepInside = keep ? 0.7f : 0.0f;
    cam.confine = frame;
    bool anyOutside = false;
    for (const Case& c : cases) {
      target.GetTransform().SetPosition(c.at);
      cameras.Refresh();
      const glm::vec3 screen = cameras.WorldToScreenPoint(c.at);
      const glm::vec2 size = cameras.ScreenSize();
      const float x = screen.x / size.x, y = screen.y / size.y;
      const bool inside = x >= 0.15f - 1e-3f && x <= 0.85f + 1e-3f && y >= bandMiddle - keepHalf - 1e-3f &&
                          y <= bandMiddle + keepHalf + 1e-3f;
      if (keep) {
        EXPECT_TRUE(inside) << c.where << ": at " << x << ", " << y;
      }
      anyOutside = anyOutside || !inside;
    }
    if (!keep) {
      EXPECT_TRUE(anyOutside) << "the walls alone leave the point near the edge somewhere";
    }
  }
  // Away from the walls it still follows the target exactly.
  target.GetTransform().SetPosition({1.0f, 0.0f, -2.0f});
  cameras.Refresh();
  ExpectNear(cameras.MainPose().position, glm::vec3(1.0f, 0.0f, -2.0f) + cam.followOffset, 1e-4f, "inside");
}

TEST_F(CameraSystemTest, AnArenaSmallerThanTheViewIsCentredInIt) {
  GameObject& target = engine.CreateObject("Target");
  target.GetTransform().SetPosition({3.0f, 0.0f, 2.0f});
  VirtualCamera& cam = MakeCamera("Follow", 10, glm::vec3(0.0f));
  cam.followOffset = {0.0f, 17.0f, -12.0f};
  cam.SetFollow(&target.GetTransform());
  cam.SetLookAt(&target.GetTransform());
  GroundFrame frame;
  frame.min = {-3.0f, -3.0f};
  frame.max = {3.0f, 3.0f};
  cam.confine = frame;
  cameras.Refresh();
  const glm::vec3 far = GroundAt(cameras, {0.5f, 0.0f}), near = GroundAt(cameras, {0.5f, 1.0f});
  // The view reaches equally far past both ends of the arena, although the target stands
  // off-centre at (3, 0, 2). The next check asks the same of the sides.
  EXPECT_NEAR(far.z - frame.max.y, frame.min.y - near.z, 1e-3f);
  EXPECT_NEAR(GroundAt(cameras, {0.0f, 0.5f}).x, -GroundAt(cameras, {1.0f, 0.5f}).x, 1e-3f);
}
