#pragma once
// Off-screen indicators: markers on scene objects and the facility that places, every frame, an arrow
// at the screen edge pointing at each enabled marker that is off the screen, or a box over it when it
// is on the screen. The facility only places; the UI layer draws the placements it lists.
//
//   auto& indicators = engine.AddService(std::make_unique<platform::OffScreenIndicators>(engine));
//   engine.AddSystem(&indicators);   // after the CameraSystem, so it works from this frame's camera
//   auto& marker = character.AddComponent<platform::IndicatorTarget>();
//   marker.look = 1;                 // which arrow template the UI uses
//   for (const platform::IndicatorPlacement& p : indicators.Placements()) ... draw ...
//
// Rules:
// - A marker takes part while it is enabled and its object is active; markers are visited in the
//   order they were created.
// - On screen means in front of the camera and inside the screen rectangle (edges included). A marker
//   with a body (`bodyRadius`, `bodyHeight`) is on screen while any part of its body's upright box is
//   inside the rectangle less the `covered` bands (a HUD bar over the picture); a character partly in
//   view, or hidden under a bar, is thus treated as what the player sees: no arrow for the first, an
//   arrow for the second.
// - An arrow sits on the rectangle inset by `edgeMargin` pixels (and by `reserved` more on each side,
//   for bars the arrows must not cover), on the line from the screen centre towards the target (for a
//   target behind the camera, towards its side of the camera; straight behind points down). Its angle
//   is in degrees, counter-clockwise from screen right with screen up at +90 (so 180 points left).
// - Arrows that crowd one stretch of that rectangle are spread along it to at least `arrowSpacing`
//   pixels apart (see EdgeSpread.h); the rectangle's corners are then rounded with that radius, so
//   arrows round a corner keep the spacing on screen too. Arrows keep last frame's order along the
//   edge (two swap only when their targets have passed each other by half the spacing) and move
//   smoothly as their targets move; each keeps the angle towards its own target.
// - With `groupAbove` > 0, more than that many arrows of one look on one edge of the rectangle are shown
//   as one arrow with a `count`: at the mean of their places, towards the mean of their directions.
// - Placements come from pools (one per arrow look, one for boxes) that grow on demand and never
//   shrink; a placement's slot is stable while the pool lives, so the UI can keep one widget per slot.
#include "platform/indicators/EdgeSpread.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Engine.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <functional>
#include <vector>

namespace platform {

class CameraSystem;
class OffScreenIndicators;

class IndicatorTarget : public Component {
 public:
  bool arrowWanted = true;  // an arrow at the edge while off screen
  bool boxWanted = true;    // a box over it while on screen
  bool distanceWanted = false;
  int look = 0;  // arrow look, >= 0 (index of the UI's arrow template)
  glm::vec4 colour{1.0f};
  glm::vec3 offset{0.0f};  // [m] world offset of the marked point from the object
  // [m] >= 0: the marked body, an upright box from the object's position up `bodyHeight`, `bodyRadius`
  // to each side; 0 and 0 is the marked point alone.
  float bodyRadius = 0.0f;
  float bodyHeight = 0.0f;

  // The look used this frame; a game marker may choose it from its own state.
  virtual int LookIndex() const { return look; }
  glm::vec3 MarkedPoint() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class OffScreenIndicators;
  OffScreenIndicators* system_ = nullptr;
  float placedAlong_ = NAN;  // [px] boundary coordinate of last frame's arrow; NaN when it had none
};

enum class IndicatorKind { Arrow, Box };

struct IndicatorPlacement {
  IndicatorKind kind = IndicatorKind::Box;
  int look = 0;                    // arrow look; 0 for boxes
  size_t slot = 0;                 // index in its pool
  glm::vec2 screenPosition{0.0f};  // [px] top-left origin
  float angle = 0.0f;              // [deg] arrows only; 0 for boxes
  bool onScreen = false;
  float distance = 0.0f;  // [m] from the camera
  int count = 1;          // arrows only: how many markers it stands for (more than one: a group)
  glm::vec4 colour{1.0f};
  IndicatorTarget* target = nullptr;  // valid until the end of the frame
};

class OffScreenIndicators : public EngineSystem {
 public:
  explicit OffScreenIndicators(Engine& engine);
  ~OffScreenIndicators() override;

  struct Insets {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;  // [px] >= 0
  };
  float edgeMargin = 40.0f;   // [px] >= 0, arrows keep this far from the screen edge
  Insets reserved;            // [px] >= 0, kept clear of arrows on top of edgeMargin (a HUD bar, a banner)
  Insets covered;             // [px] >= 0, bands of the screen whose picture is hidden (a marker's body
                              // wholly under them counts as off screen)
  int groupAbove = 0;         // > 0: more arrows than this of one look on one edge become one with a count
  float arrowSpacing = 0.0f;  // [px] >= 0, least distance between neighbouring arrows; 0 lets them overlap

  // Places every marker from the main camera (the CameraSystem service). Runs in the late frame; while
  // the engine draws nothing it places nothing (no placements).
  void OnLateFrame(float deltaTime) override;
  // The same from a given camera (tests, tools).
  void Place(const CameraSystem& camera);
  // The rectangle arrows sit on for a screen of `size` [px] (never empty: it shrinks to the centre).
  EdgeRect ArrowRect(glm::vec2 size) const;
  // A released marker leaves the system, also when the engine tears down silently (no OnDestroy).
  void OnComponentReleased(Component& component) override;
  // The last scene's placements go with it: a new scene shows no arrow before its own first late frame.
  void OnSceneLoaded(const std::string& name) override;

  const std::vector<IndicatorPlacement>& Placements() const { return placements_; }
  // Pools: how many slots exist, and which are in use this frame.
  size_t ArrowPoolSize(int look) const;
  size_t BoxPoolSize() const { return boxPool_; }
  size_t ArrowLooks() const { return arrowPools_.size(); }
  // Called once for every slot a pool creates (the UI makes its widget there).
  std::function<void(IndicatorKind kind, int look, size_t slot)> onSlotCreated;

  size_t TargetCount() const { return targets_.size(); }

 private:
  friend class IndicatorTarget;
  void Register(IndicatorTarget& target);
  void Unregister(IndicatorTarget& target);
  size_t Acquire(IndicatorKind kind, int look);
  // Whether any part of the target's body is in the visible part of the screen.
  bool InView(const CameraSystem& camera, const IndicatorTarget& target, glm::vec2 size) const;
  // Folds crowds of arrows on one edge into single arrows with a count (groupAbove).
  void GroupArrows(const EdgeRect& rect);

  Engine& engine_;
  std::vector<IndicatorTarget*> targets_;
  std::vector<IndicatorPlacement> placements_;
  std::vector<size_t> arrowPools_;      // slots per look
  std::vector<size_t> arrowUsed_;       // slots in use this frame, per look
  std::vector<size_t> arrowIndex_;      // this frame's arrows: their placements, kept for the storage
  std::vector<glm::vec2> arrowPoints_;  // their unspread positions
  std::vector<float> arrowWas_;         // their targets' last boundary coordinates
  std::vector<float> arrowAlong_;       // and this frame's
  std::vector<std::vector<IndicatorTarget*>> groupMembers_;  // per placement: the other markers it stands for
  std::vector<float> arrowWasOf_;                            // per placement: its target's last boundary coordinate
  size_t boxPool_ = 0;
  size_t boxUsed_ = 0;
  bool warnedLook_ = false;
};

}  // namespace platform
