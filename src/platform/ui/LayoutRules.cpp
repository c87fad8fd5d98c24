#include "platform/ui/LayoutRules.h"

#include "platform/runtime/Transform.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

void SetScale(RectTransform& rect, float scale) {
  Transform& transform = rect.GetTransform();
  const glm::vec3 wanted(scale, scale, transform.LocalScale().z);
  if (transform.LocalScale() != wanted) transform.SetLocalScale(wanted);
}

}  // namespace

void LandscapeLayout::Adapt(RectTransform& rect, glm::vec2 parentSize) {
  const bool landscape = IsLandscape(parentSize);
  if (shownLandscape_ == landscape) return;
  // The first look finds the layout as built: it is the portrait one, already in place.
  if (shownLandscape_ || landscape) rect.PutLayout(landscape ? landscape_ : portrait_);
  shownLandscape_ = landscape;
}

bool PortraitColumn::IsColumn(glm::vec2 parentSize) const {
  return parentSize.y > 0.0f && parentSize.x > parentSize.y * widestAspect_;
}

glm::vec2 PortraitColumn::FrameIn(glm::vec2 parentSize) const {
  if (!IsColumn(parentSize)) return reference_;
  const float shortest = std::min(shortest_, reference_.y);
  return {reference_.x, std::clamp(parentSize.y, shortest, reference_.y)};
}

float PortraitColumn::ScaleIn(glm::vec2 parentSize) const {
  if (!IsColumn(parentSize)) return 1.0f;
  const glm::vec2 frame = FrameIn(parentSize);
  // The frame's part above its kept strip goes into the parent's part above the strip.
  const float keep = std::clamp(keepBottom_, 0.0f, 0.5f * frame.y);
  const float tall = (parentSize.y - keep) / (frame.y - keep);
  return std::clamp(std::min(parentSize.x / frame.x, tall), 0.05f, 1.0f);
}

void PortraitColumn::Adapt(RectTransform& rect, glm::vec2 parentSize) {
  const bool column = IsColumn(parentSize);
  if (shownColumn_ != column) {
    // The first look finds the layout as built, the one for narrow parents.
    if (!shownColumn_) portrait_ = rect.LayoutAsSet();
    if (column)
      rect.PutLayout({glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.0f), FrameIn(parentSize)});
    else if (shownColumn_) {
      rect.PutLayout(portrait_);
      SetScale(rect, 1.0f);
    }
    shownColumn_ = column;
  }
  if (column) {
    // Bottom-anchored at the parent's middle: the frame's bottom edge stands where its kept strip, scaled,
    // still ends at the parent's strip.
    const glm::vec2 frame = FrameIn(parentSize);
    const float scale = ScaleIn(parentSize);
    const float keep = std::clamp(keepBottom_, 0.0f, 0.5f * frame.y);
    const float bottom = std::max(0.0f, keep * (1.0f - scale));
    const float middle = bottom + 0.5f * frame.y * scale;
    rect.sizeDelta = frame;
    rect.PutLayout(
        {glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.0f, middle - 0.5f * parentSize.y), frame});
    SetScale(rect, scale);
  }
}

void FitInParent::Adapt(RectTransform& rect, glm::vec2 parentSize) {
  const glm::vec2 size =
      RectSize({rect.anchorMin, rect.anchorMax, rect.pivot, glm::vec2(0.0f), rect.sizeDelta}, parentSize);
  if (!(size.x > 0.0f) || !(size.y > 0.0f) || !(parentSize.y > 0.0f)) return;
  if (!built_) built_ = rect.LayoutAsSet().anchoredPosition;
  // Edges as built, measured from the parent's middle (the rectangle's pivot is its middle).
  const glm::vec2 half = 0.5f * parentSize;
  const bool fits = std::abs(built_->x) + 0.5f * size.x <= half.x - margin_ &&
                    built_->y + 0.5f * size.y <= half.y - margin_ - topReserve_ &&
                    built_->y - 0.5f * size.y >= -half.y + margin_ + bottomReserve_;
  if (fits) {
    if (moved_) {
      rect.PutLayout({rect.anchorMin, rect.anchorMax, rect.pivot, *built_, rect.sizeDelta});
      SetScale(rect, 1.0f);
      moved_ = false;
    }
    return;
  }
  const glm::vec2 room(parentSize.x - 2.0f * margin_, parentSize.y - 2.0f * margin_ - topReserve_ - bottomReserve_);
  const float scale = std::clamp(std::min(room.x / size.x, room.y / size.y), 0.05f, 1.0f);
  const glm::vec2 middle(built_->x, 0.5f * (bottomReserve_ - topReserve_));
  rect.PutLayout({rect.anchorMin, rect.anchorMax, rect.pivot, middle, rect.sizeDelta});
  SetScale(rect, scale);
  moved_ = true;
}

}  // namespace platform
