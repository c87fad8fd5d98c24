#include "platform/indicators/OffScreenIndicators.h"

#include "platform/camera/CameraSystem.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace platform {

glm::vec3 IndicatorTarget::MarkedPoint() const { return GetTransform().Position() + offset; }

void IndicatorTarget::Awake() {
  if (auto* system = GetEngine().GetService<OffScreenIndicators>()) system->Register(*this);
}

void IndicatorTarget::OnDestroy() {
  if (system_) system_->Unregister(*this);
}

OffScreenIndicators::OffScreenIndicators(Engine& engine) : engine_(engine) {}

OffScreenIndicators::~OffScreenIndicators() {
  for (IndicatorTarget* t : targets_) t->system_ = nullptr;
}

void OffScreenIndicators::Register(IndicatorTarget& target) {
  if (target.system_ == this) return;
  target.system_ = this;
  targets_.push_back(&target);
}

void OffScreenIndicators::Unregister(IndicatorTarget& target) {
  targets_.erase(std::remove(targets_.begin(), targets_.end(), &target), targets_.end());
  target.system_ = nullptr;
  // A marker destroyed after this frame's placement must not stay reachable through it.
  for (IndicatorPlacement& p : placements_)
    if (p.target == &target) p.target = nullptr;
}

void OffScreenIndicators::OnComponentReleased(Component& component) {
  if (auto* target = dynamic_cast<IndicatorTarget*>(&component); target && target->system_ == this) Unregister(*target);
}

void OffScreenIndicators::OnSceneLoaded(const std::string& /*name*/) { placements_.clear(); }

size_t OffScreenIndicators::ArrowPoolSize(int look) const {
  return look >= 0 && static_cast<size_t>(look) < arrowPools_.size() ? arrowPools_[static_cast<size_t>(look)] : 0;
}

size_t OffScreenIndicators::Acquire(IndicatorKind kind, int look) {
  size_t* size = &boxPool_;
  size_t* used = &boxUsed_;
  if (kind == IndicatorKind::Arrow) {
    const size_t l = static_cast<size_t>(look);
    if (l >= arrowPools_.size()) {
      arrowPools_.resize(l + 1, 0);
      arrowUsed_.resize(l + 1, 0);
    }
    size = &arrowPools_[l];
    used = &arrowUsed_[l];
  }
  if (*used == *size) {
    ++*size;
    if (onSlotCreated) onSlotCreated(kind, look, *used);
  }
  return (*used)++;
}

void OffScreenIndicators::OnLateFrame(float /*deltaTime*/) {
  // Placements are only ever drawn: with nothing drawn (headless) there is nothing to place. Markers
  // then keep no order along the edge; arrows placed again start from their targets' own points.
  if (!engine_.IsDrawing()) {
    if (!placements_.empty()) {
      placements_.clear();
      for (IndicatorTarget* t : targets_) t->placedAlong_ = NAN;
    }
    return;
  }
  if (const CameraSystem* camera = engine_.GetService<CameraSystem>())
    Place(*camera);
  else
    placements_.clear();  // no camera, nothing to place from
}

EdgeRect OffScreenIndicators::ArrowRect(glm::vec2 size) const {
  const float margin = std::max(edgeMargin, 0.0f);
  EdgeRect rect;
  rect.min = glm::vec2(margin + std::max(reserved.left, 0.0f), margin + std::max(reserved.top, 0.0f));
  rect.max = size - glm::vec2(margin + std::max(reserved.right, 0.0f), margin + std::max(reserved.bottom, 0.0f));
  // Insets wider than the screen leave a small box around the centre rather than an inside-out one.
  for (int axis = 0; axis < 2; ++axis) {
    if (rect.max[axis] - rect.min[axis] < 2.0f) {
      const float mid = glm::clamp((rect.min[axis] + rect.max[axis]) * 0.5f, 1.0f, std::max(size[axis] - 1.0f, 1.0f));
      rect.min[axis] = mid - 1.0f;
      rect.max[axis] = mid + 1.0f;
    }
  }
  // Spread arrows round a corner on a quarter circle, so two there stay a spacing apart on screen.
  rect.cornerRadius = std::max(arrowSpacing, 0.0f);
  return rect;
}

bool OffScreenIndicators::InView(const CameraSystem& camera, const IndicatorTarget& target, glm::vec2 size) const {
  const glm::vec2 lo(std::max(covered.left, 0.0f), std::max(covered.top, 0.0f));
  const glm::vec2 hi(size.x - std::max(covered.right, 0.0f), size.y - std::max(covered.bottom, 0.0f));
  const float r = std::max(target.bodyRadius, 0.0f), h = std::max(target.bodyHeight, 0.0f);
  if (r <= 0.0f && h <= 0.0f) {
    const glm::vec3 screen = camera.WorldToScreenPoint(target.MarkedPoint());
    return screen.z > 0.0f && screen.x >= lo.x && screen.x <= hi.x && screen.y >= lo.y && screen.y <= hi.y;
  }
  // The body's upright box, as far as it is in front of the camera, against the visible rectangle.
  const glm::vec3 base = target.GetTransform().Position();
  glm::vec2 boxMin(INFINITY), boxMax(-INFINITY);
  bool any = false;
  for (float y : {0.0f, h})
    for (float x : {-r, r})
      for (float z : {-r, r}) {
        const glm::vec3 screen = camera.WorldToScreenPoint(base + glm::vec3(x, y, z));
        if (screen.z <= 0.0f) continue;
        boxMin = glm::min(boxMin, glm::vec2(screen));
        boxMax = glm::max(boxMax, glm::vec2(screen));
        any = true;
      }
  return any && boxMax.x >= lo.x && boxMin.x <= hi.x && boxMax.y >= lo.y && boxMin.y <= hi.y;
}

namespace {
// The side of `rect` a point on its boundary is on: 0 top, 1 right, 2 bottom, 3 left (the nearest).
int SideOf(const EdgeRect& rect, glm::vec2 point) {
  const float d[4] = {std::abs(point.y - rect.min.y), std::abs(point.x - rect.max.x), std::abs(point.y - rect.max.y),
                      std::abs(point.x - rect.min.x)};
  return static_cast<int>(std::min_element(d, d + 4) - d);
}
}  // namespace

void OffScreenIndicators::GroupArrows(const EdgeRect& rect) {
  if (groupAbove <= 0) return;
  // Arrow placements by look and side, in placement order.
  std::vector<size_t> arrows;
  for (size_t i = 0; i < placements_.size(); ++i)
    if (placements_[i].kind == IndicatorKind::Arrow) arrows.push_back(i);
  std::vector<bool> removed(placements_.size(), false);
  std::vector<bool> seen(placements_.size(), false);
  for (size_t a = 0; a < arrows.size(); ++a) {
    const size_t first = arrows[a];
    if (seen[first]) continue;
    const int look = placements_[first].look;
    const int side = SideOf(rect, placements_[first].screenPosition);
    std::vector<size_t> group;
    for (size_t b = a; b < arrows.size(); ++b) {
      const size_t i = arrows[b];
      if (seen[i] || placements_[i].look != look || SideOf(rect, placements_[i].screenPosition) != side) continue;
      seen[i] = true;
      group.push_back(i);
    }
    if (static_cast<int>(group.size()) <= groupAbove) continue;
    glm::vec2 mean(0.0f), heading(0.0f);
    for (size_t i : group) {
      mean += placements_[i].screenPosition;
      const float angle = glm::radians(placements_[i].angle);
      heading += glm::vec2(std::cos(angle), std::sin(angle));
    }
    mean /= static_cast<float>(group.size());
    IndicatorPlacement& merged = placements_[first];
    merged.screenPosition = BoundaryPoint(rect, BoundaryCoordinate(rect, mean));
    if (glm::length(heading) > 1e-6f) merged.angle = glm::degrees(std::atan2(heading.y, heading.x));
    merged.count = static_cast<int>(group.size());
    for (size_t k = 1; k < group.size(); ++k) {
      removed[group[k]] = true;
      groupMembers_[first].push_back(placements_[group[k]].target);
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < placements_.size(); ++i) {
    if (removed[i]) continue;
    placements_[kept] = placements_[i];
    groupMembers_[kept] = std::move(groupMembers_[i]);
    arrowWasOf_[kept] = arrowWasOf_[i];
    ++kept;
  }
  placements_.resize(kept);
  groupMembers_.resize(kept);
  arrowWasOf_.resize(kept);
}

void OffScreenIndicators::Place(const CameraSystem& camera) {
  placements_.clear();
  groupMembers_.clear();
  arrowWasOf_.clear();
  boxUsed_ = 0;
  std::fill(arrowUsed_.begin(), arrowUsed_.end(), size_t{0});

  const glm::vec2 size = camera.ScreenSize();
  const glm::vec2 centre = size * 0.5f;
  const EdgeRect rect = ArrowRect(size);
  const glm::vec2 origin = glm::clamp(centre, rect.min, rect.max);
  const glm::quat toCamera = glm::inverse(camera.MainPose().rotation);
  const float tanHalf = std::tan(glm::radians(camera.MainPose().fieldOfView) * 0.5f);
  const glm::vec2 focal(centre.x / (tanHalf * camera.Aspect()), centre.y / tanHalf);  // [px] per unit

  for (IndicatorTarget* t : targets_) {
    const float was = t->placedAlong_;
    t->placedAlong_ = NAN;
    if (!t->IsActiveAndEnabled()) continue;
    const glm::vec3 point = t->MarkedPoint();
    const glm::vec3 screen = camera.WorldToScreenPoint(point);
    const bool onScreen = InView(camera, *t, size);
    IndicatorPlacement p;
    p.onScreen = onScreen;
    p.target = t;
    p.colour = t->colour;
    p.distance = glm::length(point - camera.MainPose().position);
    if (onScreen) {
      if (!t->boxWanted) continue;
      p.kind = IndicatorKind::Box;
      p.screenPosition = glm::vec2(screen);
      p.slot = Acquire(IndicatorKind::Box, 0);
    } else {
      if (!t->arrowWanted) continue;
      int look = t->LookIndex();
      if (look < 0) {
        if (!warnedLook_)
          LogWarn(
              fmt::format("indicator on '{}' has look {} (expected >= 0); look 0 is used", t->Object().Name(), look));
        warnedLook_ = true;
        look = 0;
      }
      // Direction from the screen centre in pixels, y down. In front of the camera it is the projected
      // point's; behind it, the side the point lies on (the projection would mirror it).
      glm::vec2 dir;
      if (screen.z > 1e-3f) {
        dir = glm::vec2(screen) - centre;
      } else {
        const glm::vec3 local = toCamera * (point - camera.MainPose().position);
        dir = glm::vec2(local.x * focal.x, -local.y * focal.y);
      }
      if (glm::length(dir) < 1e-6f) dir = glm::vec2(0.0f, 1.0f);
      p.kind = IndicatorKind::Arrow;
      p.look = look;
      p.screenPosition = EdgePointTowards(rect, origin, dir);
      p.angle = glm::degrees(std::atan2(-dir.y, dir.x));
    }
    placements_.push_back(p);
    groupMembers_.emplace_back();
    arrowWasOf_.push_back(was);
  }
  GroupArrows(rect);

  arrowIndex_.clear();
  arrowPoints_.clear();
  arrowWas_.clear();
  for (size_t i = 0; i < placements_.size(); ++i) {
    if (placements_[i].kind != IndicatorKind::Arrow) continue;
    placements_[i].slot = Acquire(IndicatorKind::Arrow, placements_[i].look);
    arrowIndex_.push_back(i);
    arrowPoints_.push_back(placements_[i].screenPosition);
    arrowWas_.push_back(arrowWasOf_[i]);
  }
  if (arrowSpacing > 0.0f) {
    const std::vector<glm::vec2> spread =
        SpreadAlongBoundary(rect, arrowPoints_, arrowSpacing, arrowWas_, arrowSpacing * 0.5f, &arrowAlong_);
    for (size_t k = 0; k < arrowIndex_.size(); ++k) {
      const size_t i = arrowIndex_[k];
      IndicatorPlacement& p = placements_[i];
      p.screenPosition = spread[k];
      p.target->placedAlong_ = arrowAlong_[k];
      for (IndicatorTarget* member : groupMembers_[i]) member->placedAlong_ = arrowAlong_[k];
    }
  }
}

}  // namespace platform
