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
  if (auto* target = dynamic_cast<IndicatorTarget*>(&component); target && target->system_ == this)
    Unregister(*target);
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
  if (const CameraSystem* camera = engine_.GetService<CameraSystem>()) Place(*camera);
  else placements_.clear();  // no camera, nothing to place from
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

void OffScreenIndicators::Place(const CameraSystem& camera) {
  placements_.clear();
  boxUsed_ = 0;
  std::fill(arrowUsed_.begin(), arrowUsed_.end(), size_t{0});

  const glm::vec2 size = camera.ScreenSize();
  const glm::vec2 centre = size * 0.5f;
  const EdgeRect rect = ArrowRect(size);
  const glm::vec2 origin = glm::clamp(centre, rect.min, rect.max);
  const glm::quat toCamera = glm::inverse(camera.MainPose().rotation);
  const float tanHalf = std::tan(glm::radians(camera.MainPose().fieldOfView) * 0.5f);
  const glm::vec2 focal(centre.x / (tanHalf * camera.Aspect()), centre.y / tanHalf);  // [px] per unit

  arrowWas_.clear();
  for (IndicatorTarget* t : targets_) {
    const float was = t->placedAlong_;
    t->placedAlong_ = NAN;
    if (!t->IsActiveAndEnabled()) continue;
    const glm::vec3 point = t->MarkedPoint();
    const glm::vec3 screen = camera.WorldToScreenPoint(point);
    const bool onScreen = screen.z > 0.0f && screen.x >= 0.0f && screen.x <= size.x && screen.y >= 0.0f &&
                          screen.y <= size.y;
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
          LogWarn(fmt::format("indicator on '{}' has look {} (expected >= 0); look 0 is used", t->Object().Name(), look));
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
      p.slot = Acquire(IndicatorKind::Arrow, look);
      arrowWas_.push_back(was);
    }
    placements_.push_back(p);
  }

  arrowIndex_.clear();
  arrowPoints_.clear();
  for (size_t i = 0; i < placements_.size(); ++i) {
    if (placements_[i].kind != IndicatorKind::Arrow) continue;
    arrowIndex_.push_back(i);
    arrowPoints_.push_back(placements_[i].screenPosition);
  }
  if (arrowSpacing > 0.0f) {
    const std::vector<glm::vec2> spread =
        SpreadAlongBoundary(rect, arrowPoints_, arrowSpacing, arrowWas_, arrowSpacing * 0.5f, &arrowAlong_);
    for (size_t k = 0; k < arrowIndex_.size(); ++k) {
      IndicatorPlacement& p = placements_[arrowIndex_[k]];
      p.screenPosition = spread[k];
      p.target->placedAlong_ = arrowAlong_[k];
    }
  }
}

}  // namespace platform
