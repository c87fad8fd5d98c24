#pragma once
// Layout rules: how a rectangle changes with the shape of its parent, so one interface serves a phone
// held upright, the same phone on its side and a desktop window. A rule is set on a RectTransform and
// applied by every layout pass (and every read of the rectangle's place) just before the rectangle is
// placed; a rectangle with no rule keeps the layout it was given.
//
//   rect.SetRule(std::make_shared<platform::LandscapeLayout>(rect.Layout(), landscapeLayout));
#include "platform/ui/UiLayout.h"

#include <glm/vec2.hpp>

#include <optional>

namespace platform {

class RectTransform;

class LayoutRule {
 public:
  virtual ~LayoutRule() = default;
  // Brings the rectangle's layout values (and its transform's scale) in line with a parent of this size
  // (canvas units). Called often: a rule changes nothing when the shape has not changed.
  virtual void Adapt(RectTransform& rect, glm::vec2 parentSize) = 0;
};

// One layout on a portrait parent, another on a landscape one (wider than tall). A switch puts the whole
// layout of that shape in place (anchors, pivot, anchored position, size); moves made in between (an
// anchored position set while a level plays) last until the next switch.
class LandscapeLayout : public LayoutRule {
 public:
  LandscapeLayout(const RectLayout& portrait, const RectLayout& landscape)
      : portrait_(portrait), landscape_(landscape) {}
  void Adapt(RectTransform& rect, glm::vec2 parentSize) override;

 private:
  RectLayout portrait_;
  RectLayout landscape_;
  std::optional<bool> shownLandscape_;
};

// A screen laid out for the portrait reference (a menu filling the canvas) on a parent wider than
// `widestAspect`: a centred frame of the reference's width and the parent's height, kept between
// `shortest` (what the screen's content needs) and the reference's height, and scaled down as far as
// the parent needs to hold it whole (never up). The portrait layout keeps `keepBottom` units along its
// bottom free for a strip drawn over the whole screen (an advertisement banner): the scaled frame stands
// that much above the parent's bottom edge. On narrower parents it fills the parent, as it was built.
class PortraitColumn : public LayoutRule {
 public:
  explicit PortraitColumn(float shortest = kReferenceResolution.y, float keepBottom = 0.0f,
                          float widestAspect = 3.0f / 4.0f, glm::vec2 reference = kReferenceResolution)
      : shortest_(shortest), keepBottom_(keepBottom), widestAspect_(widestAspect), reference_(reference) {}
  void Adapt(RectTransform& rect, glm::vec2 parentSize) override;
  bool IsColumn(glm::vec2 parentSize) const;
  // The frame's size and scale in a parent of this size (the reference and 1 where it fills the parent).
  glm::vec2 FrameIn(glm::vec2 parentSize) const;
  float ScaleIn(glm::vec2 parentSize) const;

 private:
  float shortest_;
  float keepBottom_;
  float widestAspect_;
  glm::vec2 reference_;
  RectLayout portrait_;
  std::optional<bool> shownColumn_;
};

// A rectangle (a centred card) that shows whole in its parent: where it does as built, with `margin`
// canvas units around it and clear of `topReserve` along the parent's top and `bottomReserve` along its
// bottom (bars that stay up), it is left as built; where it does not (a card made for the portrait
// canvas's height on a landscape screen), it is centred in the free band and scaled down, never up, as
// far as that band needs.
class FitInParent : public LayoutRule {
 public:
  explicit FitInParent(float margin = 40.0f, float topReserve = 0.0f, float bottomReserve = 0.0f)
      : margin_(margin), topReserve_(topReserve), bottomReserve_(bottomReserve) {}
  void Adapt(RectTransform& rect, glm::vec2 parentSize) override;

 private:
  float margin_;
  float topReserve_;
  float bottomReserve_;
  std::optional<glm::vec2> built_;  // the anchored position as built
  bool moved_ = false;
};

}  // namespace platform
