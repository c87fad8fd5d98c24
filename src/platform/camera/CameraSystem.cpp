#include "platform/camera/CameraSystem.h"

#include <optional>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Tween.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace platform {

glm::quat LookRotation(glm::vec3 direction, glm::vec3 up) {
  const float length = glm::length(direction);
  if (!(length > 1e-6f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 forward = direction / length;
  glm::vec3 right = glm::cross(up, forward);
  if (glm::length(right) < 1e-6f) {
    // Looking straight up or down: any right axis will do; keep +X where possible.
    right = glm::cross(glm::vec3(0, 0, 1), forward);
    if (glm::length(right) < 1e-6f) right = glm::vec3(1, 0, 0);
  }
  right = glm::normalize(right);
  const glm::vec3 trueUp = glm::cross(forward, right);
  glm::mat3 basis;
  basis[0] = right;
  basis[1] = trueUp;
  basis[2] = forward;
  return glm::normalize(glm::quat_cast(basis));
}

// --- VirtualCamera -----------------------------------------------------------------------------------

void VirtualCamera::SetFollow(Transform* target) {
  follow_ = target;
  followLife_ = target ? target->Object().LifeToken() : std::weak_ptr<const void>{};
}

void VirtualCamera::SetLookAt(Transform* target) {
  lookAt_ = target;
  lookAtLife_ = target ? target->Object().LifeToken() : std::weak_ptr<const void>{};
}

Transform* VirtualCamera::Follow() const { return follow_ && !followLife_.expired() ? follow_ : nullptr; }
Transform* VirtualCamera::LookAt() const { return lookAt_ && !lookAtLife_.expired() ? lookAt_ : nullptr; }

CameraPose VirtualCamera::ComputePose() const {
  CameraPose pose;
  const Transform& own = GetTransform();
  pose.position = own.Position();
  pose.rotation = own.Rotation();
  pose.fieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
  if (system_) pose.fieldOfView = system_->FieldOfViewOnScreen(pose.fieldOfView);
  // Confined, the follow and look-at points move by the same shift: the camera turns as it would unconfined.
  glm::vec3 shift(0.0f);
  if (const Transform* f = Follow()) {
    const glm::vec3 at = f->Position();
    if (confine) {
      const float aspect = system_ ? system_->Aspect() : 1.0f;
      shift = ConfineFollowPoint(at, followOffset, pose.fieldOfView, aspect, *confine) - at;
    }
    pose.position = at + shift + followOffset;
  }
  if (const Transform* l = LookAt()) {
    const glm::vec3 to = l->Position() + shift - pose.position;
    if (glm::length(to) > 1e-6f) pose.rotation = LookRotation(to);
  }
  return pose;
}

glm::vec3 ConfineFollowPoint(glm::vec3 point, glm::vec3 offset, float fieldOfView, float aspect,
                             const GroundFrame& frame) {
  if (glm::length(offset) < 1e-6f || !(aspect > 0.0f)) return point;
  // The view's reach is the same wherever the camera stands: measure it once around the point, through the
  // middle of the uncovered band's top and bottom rows and the ends of the middle row.
  const glm::quat rotation = LookRotation(-offset);
  const glm::vec3 eye = point + offset;
  const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f);
  const auto ground = [&](float ndcX, float ndcY) -> std::optional<glm::vec2> {
    const glm::vec3 dir = rotation * glm::vec3(ndcX * tanHalf * aspect, ndcY * tanHalf, 1.0f);
    if (dir.y > -1e-4f) return std::nullopt;  // at or above the horizon: it never meets the ground
    const float t = (frame.height - eye.y) / dir.y;
    if (t <= 0.0f) return std::nullopt;
    const glm::vec3 hit = eye + dir * t;
    return glm::vec2(hit.x - point.x, hit.z - point.z);
  };
  const float top = 1.0f - 2.0f * std::clamp(frame.topCovered, 0.0f, 0.95f);
  const float bottom = -1.0f + 2.0f * std::clamp(frame.bottomCovered, 0.0f, 0.95f);
  const float middle = 0.5f * (top + bottom);
  glm::vec2 low(0.0f), high(0.0f);  // reach of the view around the point, per axis
  bool seen = false;
  bool endless = false;
  for (const glm::vec2 ndc : {glm::vec2(0, top), glm::vec2(0, bottom), glm::vec2(-1, middle), glm::vec2(1, middle)}) {
    const std::optional<glm::vec2> reach = ground(ndc.x, ndc.y);
    if (!reach) {
      endless = true;
      continue;
    }
    low = seen ? glm::min(low, *reach) : *reach;
    high = seen ? glm::max(high, *reach) : *reach;
    seen = true;
  }
  if (!seen) return point;
  const glm::vec2 areaMin = frame.min - glm::vec2(frame.margin), areaMax = frame.max + glm::vec2(frame.margin);
  glm::vec2 at(point.x, point.z);
  for (int axis = 0; axis < 2; ++axis) {
    // The point may go where the whole reach stays inside the area; with no such place the view is centred
    // on the area (it overhangs both sides alike). A view up to the horizon only keeps the point inside.
    const float from = areaMin[axis] - low[axis], to = areaMax[axis] - high[axis];
    if (endless)
      at[axis] = std::clamp(at[axis], areaMin[axis], areaMax[axis]);
    else
      at[axis] = from > to ? 0.5f * (from + to) : std::clamp(at[axis], from, to);
  }
  if (frame.keepInside > 0.0f) {
    // The middle box of the uncovered band, as ground around the point: the rectangle inside the ground it
    // covers (the near rows of a tilted view are narrower than the far ones). The point stays in it.
    const float k = std::clamp(frame.keepInside, 0.05f, 1.0f);
    const float half = 0.5f * (top - bottom) * k;
    const float rows[2] = {middle + half, middle - half};
    const float cols[2] = {-k, k};
    std::optional<glm::vec2> sample[3][3];  // [row: top, middle, bottom][column: left, centre, right]
    bool whole = true;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const float y = r == 0 ? rows[0] : r == 1 ? middle : rows[1];
        const float x = c == 0 ? cols[0] : c == 1 ? 0.0f : cols[1];
        sample[r][c] = ground(x, y);
        whole = whole && sample[r][c].has_value();
      }
    if (whole) {
      glm::vec2 keepLow(0.0f), keepHigh(0.0f);
      // Columns give x, rows give the other ground axis; whichever side of each lies higher.
      const bool rightHigher = sample[1][2]->x >= sample[1][0]->x;
      const bool topHigher = sample[0][1]->y >= sample[2][1]->y;
      const int highCol = rightHigher ? 2 : 0, lowCol = rightHigher ? 0 : 2;
      const int highRow = topHigher ? 0 : 2, lowRow = topHigher ? 2 : 0;
      keepHigh.x = std::min({sample[0][highCol]->x, sample[1][highCol]->x, sample[2][highCol]->x});
      keepLow.x = std::max({sample[0][lowCol]->x, sample[1][lowCol]->x, sample[2][lowCol]->x});
      keepHigh.y = std::min({sample[highRow][0]->y, sample[highRow][1]->y, sample[highRow][2]->y});
      keepLow.y = std::max({sample[lowRow][0]->y, sample[lowRow][1]->y, sample[lowRow][2]->y});
      if (keepLow.x <= keepHigh.x && keepLow.y <= keepHigh.y) {
        const glm::vec2 p(point.x, point.z);
        // The camera looks at `at`, so the point shows at p - at from the view's middle.
        at = glm::clamp(at, p - keepHigh, p - keepLow);
      }
    }
  }
  return {at.x, point.y, at.y};
}

void VirtualCamera::Awake() {
  if (auto* system = GetEngine().GetService<CameraSystem>()) system->Register(*this);
}

void VirtualCamera::OnEnable() {
  if (system_) system_->Touch(*this);
}

void VirtualCamera::OnDestroy() {
  if (system_) system_->Unregister(*this);
}

// --- CameraSystem ------------------------------------------------------------------------------------

CameraSystem::CameraSystem(Engine& engine) : engine_(engine) {}

CameraSystem::~CameraSystem() {
  for (VirtualCamera* c : cameras_) c->system_ = nullptr;
}

void CameraSystem::Register(VirtualCamera& camera) {
  if (camera.system_ == this) return;
  camera.system_ = this;
  Touch(camera);
  cameras_.push_back(&camera);
}

void CameraSystem::Unregister(VirtualCamera& camera) {
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), &camera), cameras_.end());
  camera.system_ = nullptr;
  if (blendFrom_ == &camera) {
    blendFromPose_ = camera.ComputePose();
    blendFrom_ = nullptr;
  }
  if (live_ == &camera) live_ = nullptr;  // the next pick blends from where the main camera is
}

void CameraSystem::OnComponentReleased(Component& component) {
  if (auto* camera = GameObject::CastTo<VirtualCamera>(&component); camera && camera->system_ == this)
    Unregister(*camera);
}

void CameraSystem::OnSceneLoaded(const std::string& /*name*/) {
  hasPose_ = false;
  blending_ = false;
  blendFrom_ = nullptr;
}

VirtualCamera* CameraSystem::Choose() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : cameras_) {
    if (!c->IsLive()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->enableStamp_ > best->enableStamp_))
      best = c;
  }
  return best;
}

float CameraSystem::BlendProgress() const {
  if (!blending_ || blendDuration_ <= 0.0f) return 1.0f;
  return std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f);
}

void CameraSystem::SetMainPose(const CameraPose& pose) {
  pose_ = pose;
  hasPose_ = true;
}

void CameraSystem::OnLateFrame(float deltaTime) {
  VirtualCamera* best = Choose();
  if (best != live_) {
    if (best && hasPose_ && blendTime > 0.0f) {
      // From the outgoing camera while it lives and no blend is under way; else from where the main
      // camera is now (a blend interrupted half-way continues from its current framing).
      if (live_ && !blending_) {
        blendFrom_ = live_;
      } else {
        blendFrom_ = nullptr;
        blendFromPose_ = pose_;
      }
      blending_ = true;
      blendElapsed_ = 0.0f;
      blendDuration_ = blendTime;
    } else {
      blending_ = false;
      blendFrom_ = nullptr;
    }
    live_ = best;
  } else if (blending_) {
    blendElapsed_ += std::max(deltaTime, 0.0f);
  }

  // Every live camera's framing is written back to its object, so a camera at rest shows its pose. The
  // chosen camera's framing is kept for the main camera: writing it back changes nothing it is made of
  // (its place follows its target, its rotation looks at its target or is its own and stays).
  std::optional<CameraPose> livePose;
  for (VirtualCamera* c : cameras_) {
    if (!c->IsLive()) continue;
    const CameraPose p = c->ComputePose();
    if (c == live_) livePose = p;
    Transform& t = c->GetTransform();
    if (c->Follow()) t.SetPosition(p.position);
    if (c->LookAt()) t.SetRotation(p.rotation);
  }
  if (!live_) return;  // no camera: the main camera stays where it is

  const CameraPose target = livePose ? *livePose : live_->ComputePose();
  if (!blending_) {
    pose_ = target;
    hasPose_ = true;
    return;
  }
  const CameraPose from = blendFrom_ ? blendFrom_->ComputePose() : blendFromPose_;
  const float t = BlendProgress();
  const float w = Evaluate(Ease::InOutCubic, t);
  pose_.position = glm::mix(from.position, target.position, w);
  pose_.rotation = glm::slerp(from.rotation, target.rotation, w);
  pose_.fieldOfView = from.fieldOfView + (target.fieldOfView - from.fieldOfView) * w;
  hasPose_ = true;
  if (t >= 1.0f) {
    blending_ = false;
    blendFrom_ = nullptr;
  }
}

// --- Screen and matrices -----------------------------------------------------------------------------

glm::vec2 CameraSystem::ScreenSize() const {
  const glm::vec2 size = screenSize_ ? *screenSize_ : engine_.GetInput().ScreenSize();
  return glm::max(size, glm::vec2(1.0f));
}

float CameraSystem::FieldOfViewOnScreen(float verticalFieldOfView) const {
  const float widest = std::clamp(widestHorizontalFieldOfView, 1.0f, 179.0f);
  if (widest >= 179.0f) return verticalFieldOfView;
  const float tallest = glm::degrees(2.0f * std::atan(std::tan(glm::radians(widest) * 0.5f) / Aspect()));
  return std::min(verticalFieldOfView, tallest);
}

float CameraSystem::Aspect() const {
  const glm::vec2 s = ScreenSize();
  return s.x / s.y;
}

glm::mat4 CameraSystem::ViewMatrix() const {
  const glm::mat4 world = glm::translate(glm::mat4(1.0f), pose_.position) * glm::mat4_cast(pose_.rotation);
  // Camera space has +Z forward; GL eye space looks down -Z.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

glm::mat4 CameraSystem::ProjectionMatrix() const {
  const float nearZ = std::max(nearClip, 1e-4f);
  const float farZ = std::max(farClip, nearZ * 1.001f);
  return glm::perspective(glm::radians(std::clamp(pose_.fieldOfView, 1.0f, 179.0f)), Aspect(), nearZ, farZ);
}

glm::vec3 CameraSystem::WorldToScreenPoint(glm::vec3 world) const {
  const glm::vec3 local = glm::inverse(pose_.rotation) * (world - pose_.position);  // +Z forward
  const float tanHalf = std::tan(glm::radians(std::clamp(pose_.fieldOfView, 1.0f, 179.0f)) * 0.5f);
  const glm::vec2 size = ScreenSize();
  // A point exactly in the camera plane projects to infinity; keep it finite and on its side.
  const float depth = std::abs(local.z) < 1e-6f ? (local.z < 0.0f ? -1e-6f : 1e-6f) : local.z;
  const float ndcX = local.x / (depth * tanHalf * Aspect());
  const float ndcY = local.y / (depth * tanHalf);
  return {(ndcX + 1.0f) * 0.5f * size.x, (1.0f - ndcY) * 0.5f * size.y, local.z};
}

glm::vec3 CameraSystem::WorldToViewportPoint(glm::vec3 world) const {
  const glm::vec3 s = WorldToScreenPoint(world);
  return {ScreenToViewportPoint(glm::vec2(s)), s.z};
}

glm::vec2 CameraSystem::ScreenToViewportPoint(glm::vec2 screen) const { return screen / ScreenSize(); }
glm::vec2 CameraSystem::ViewportToScreenPoint(glm::vec2 viewport) const { return viewport * ScreenSize(); }

Ray CameraSystem::ViewportPointToRay(glm::vec2 viewport) const {
  const float tanHalf = std::tan(glm::radians(std::clamp(pose_.fieldOfView, 1.0f, 179.0f)) * 0.5f);
  const float ndcX = viewport.x * 2.0f - 1.0f;
  const float ndcY = 1.0f - viewport.y * 2.0f;
  const glm::vec3 local(ndcX * tanHalf * Aspect(), ndcY * tanHalf, 1.0f);  // on the plane z = 1
  Ray ray;
  ray.direction = glm::normalize(pose_.rotation * local);
  ray.origin = pose_.position + pose_.rotation * (local * std::max(nearClip, 0.0f));
  return ray;
}

Ray CameraSystem::ScreenPointToRay(glm::vec2 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace platform
