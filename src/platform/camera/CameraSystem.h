#pragma once
// Virtual cameras and the main camera.
//
// Each VirtualCamera describes a framing (priority, follow and look-at targets, offset, field of view).
// The CameraSystem (an engine system and service) shows the enabled virtual camera of highest priority
// and, when that changes, blends from the old framing to the new one over the blend time with an
// ease in-out. Its output is the main camera: the pose the renderer draws from and the one every
// screen conversion uses.
//
//   auto& cameras = engine.AddService(std::make_unique<platform::CameraSystem>(engine));
//   engine.AddSystem(&cameras);
//   auto& follow = rig.AddComponent<platform::VirtualCamera>();
//   follow.priority = 10; follow.SetFollow(&player.GetTransform()); follow.SetLookAt(&player.GetTransform());
//
// Conventions (the world's axes are the transforms': +X right, +Y up, +Z forward):
// - Screen points are window pixels with the origin at the top-left, y down (like Input's pointer);
//   their z is the depth in front of the camera in world units (negative behind it).
// - Viewport points are screen points divided by the screen size: (0,0) top-left, (1,1) bottom-right.
// - ViewMatrix maps to GL eye space (x right, y up, looking down -z). Because the world frame is
//   +X right with +Z forward, the view matrix is a mirror (determinant -1): a triangle wound
//   counter-clockwise seen from outside in world space appears clockwise on screen.
// - Poses are updated in the late frame (after every LateUpdate), so targets have finished moving.
#include "platform/runtime/Component.h"
#include "platform/runtime/Engine.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

struct CameraPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;  // [deg] vertical, in (0, 180)
};

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class CameraSystem;

// A rectangle of ground a following camera keeps its view on (a confiner): the followed point is moved
// as little as needed so that the part of the screen not covered by the interface's bars shows no more
// than `margin` of ground past the rectangle; where the rectangle is smaller than the view, it is centred.
struct GroundFrame {
  glm::vec2 min{0.0f};         // [m] x, z of one corner
  glm::vec2 max{0.0f};         // [m] x, z of the opposite corner (>= min)
  float height = 0.0f;         // [m] y of the ground
  float margin = 0.0f;         // [m] >= 0, ground past the rectangle the view may show
  float topCovered = 0.0f;     // [0, 1) of the screen's height covered at the top
  float bottomCovered = 0.0f;  // [0, 1) of the screen's height covered at the bottom
  // (0, 1]: the followed point is kept inside this middle part of the uncovered band (each way), even where
  // that shows more ground past the rectangle than `margin`: the player is never left at the screen's
  // edge by the arena's wall. 0: the rectangle alone decides.
  float keepInside = 0.0f;
};

// Where a camera at `point + offset`, looking at `point`, should follow instead so that its view keeps
// to `frame` (see GroundFrame). `fieldOfView` is vertical in degrees, `aspect` width over height.
glm::vec3 ConfineFollowPoint(glm::vec3 point, glm::vec3 offset, float fieldOfView, float aspect,
                             const GroundFrame& frame);

class VirtualCamera final : public Component {
 public:
  int priority = 10;                           // the highest enabled one is shown
  glm::vec3 followOffset{0.0f, 10.0f, -8.0f};  // [m] world offset from the follow target
  float fieldOfView = 60.0f;                   // [deg] vertical, in (0, 180)
  // When set, the follow and look-at points are confined so the view keeps to this ground (see GroundFrame).
  std::optional<GroundFrame> confine;

  int GetPriority() const { return priority; }
  void SetPriority(int value) { priority = value; }
  // Targets are watched: a target whose object is gone counts as none.
  void SetFollow(Transform* target);
  void SetLookAt(Transform* target);
  Transform* Follow() const;
  Transform* LookAt() const;

  // The framing now: at the follow target plus offset (else at the object), turned towards the look-at
  // target (else as the object is turned). The system writes it back to the object's transform.
  CameraPose ComputePose() const;
  // Whether this camera takes part (its object is active and it is enabled).
  bool IsLive() const { return IsActiveAndEnabled(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  friend class CameraSystem;
  Transform* follow_ = nullptr;
  std::weak_ptr<const void> followLife_;
  Transform* lookAt_ = nullptr;
  std::weak_ptr<const void> lookAtLife_;
  CameraSystem* system_ = nullptr;
  uint64_t enableStamp_ = 0;  // later-enabled wins a priority tie
};

class CameraSystem : public EngineSystem {
 public:
  explicit CameraSystem(Engine& engine);
  ~CameraSystem() override;

  // Blending
  float blendTime = 2.0f;  // [s] >= 0; 0 cuts
  VirtualCamera* LiveCamera() const { return live_; }
  bool IsBlending() const { return blending_; }
  float BlendProgress() const;  // 0..1 of the blend under way; 1 when none

  // Advances: called in the late frame with the frame's game time; tests may call it directly.
  void OnLateFrame(float deltaTime) override;
  // A released camera leaves the system, also when the engine tears down silently (no OnDestroy).
  void OnComponentReleased(Component& component) override;
  // A loaded scene opens on its own camera: nothing is blended in from where the last scene left off.
  void OnSceneLoaded(const std::string& name) override;
  // Re-reads the framings and the choice without advancing a blend.
  void Refresh() { OnLateFrame(0.0f); }

  // The main camera
  const CameraPose& MainPose() const { return pose_; }
  // Places the main camera directly (used while no virtual camera is live; the next blend starts here).
  void SetMainPose(const CameraPose& pose);
  // [deg] in (0, 180): on a screen so wide that a camera's vertical field of view would open wider than
  // this across, the vertical field narrows to keep the width at this (the sides of a wider view bend
  // and shrink what is in the middle). A portrait screen never reaches it.
  float widestHorizontalFieldOfView = 179.0f;
  // A camera's vertical field of view as shown on this screen (see widestHorizontalFieldOfView).
  float FieldOfViewOnScreen(float verticalFieldOfView) const;
  float nearClip = 0.3f;    // [m] > 0
  float farClip = 1000.0f;  // [m] > nearClip
  // Screen size in pixels: the host's window when set, else Input::ScreenSize.
  void SetScreenSize(std::optional<glm::vec2> size) { screenSize_ = size; }
  glm::vec2 ScreenSize() const;
  float Aspect() const;

  // Matrices for the renderer
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  glm::vec3 Forward() const { return pose_.rotation * glm::vec3(0, 0, 1); }

  // Conversions
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
  glm::vec2 ScreenToViewportPoint(glm::vec2 screen) const;
  glm::vec2 ViewportToScreenPoint(glm::vec2 viewport) const;
  // Ray from the near plane through the point; its direction is unit length.
  Ray ViewportPointToRay(glm::vec2 viewport) const;
  Ray ScreenPointToRay(glm::vec2 screen) const;

 private:
  friend class VirtualCamera;
  void Register(VirtualCamera& camera);
  void Unregister(VirtualCamera& camera);
  void Touch(VirtualCamera& camera) { camera.enableStamp_ = ++stamp_; }
  VirtualCamera* Choose() const;

  Engine& engine_;
  std::vector<VirtualCamera*> cameras_;
  VirtualCamera* live_ = nullptr;
  VirtualCamera* blendFrom_ = nullptr;  // the outgoing camera while it exists
  CameraPose blendFromPose_;            // else the pose the blend started from
  bool blending_ = false;
  float blendElapsed_ = 0.0f;
  float blendDuration_ = 0.0f;
  bool hasPose_ = false;  // the main camera has been placed by a camera or by SetMainPose
  CameraPose pose_;
  std::optional<glm::vec2> screenSize_;
  uint64_t stamp_ = 0;
};

// Rotation whose +Z axis points along `direction` with +Y as close to `up` as possible.
glm::quat LookRotation(glm::vec3 direction, glm::vec3 up = {0, 1, 0});

}  // namespace platform
