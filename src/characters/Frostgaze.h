#pragma once
// The ice king's freeze sensor and the markers it looks for.
//
// VisionTarget: the marker on every fire character. Every live marker is in its engine's registry
// (VisionRegistry, an engine service that goes with the engine), in creation order; the sensor scans it. A marker that is not `visible` is skipped by
// the sight pass but not by the touch pass.
//
// Frostgaze, every frame, two passes over the registry (every comparison strict):
//   1. touch: a marker whose object is nearer than touch_range to the king is attacked;
//   2. sight: a visible marker is attacked when it is seen or nearer than touch_range to the king.
//      Seen: the object is active; with d = target - eye and f = d without its height, either
//      (angle(forward, f) < vision_angle / 2, |f| < vision_range, d.y < vision_height_above,
//      d.y > -vision_height_below) or |d| < touch_range; and a ray from the eye along f, |f| long,
//      against vision_mask hits nothing or first hits the target or one of its children.
// Attack: nothing if the marker's FireChar is already frozen; otherwise Freeze() then
// onAttack(fireChar). A character caught by touch is frozen when the sight pass reaches it, so each
// is reported at most once per freeze. The sensor works from creation to destruction, whoever
// drives the king and whether or not the level runs.
#include "platform/physics/LayerMask.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Event.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class PhysicsWorld;
}

namespace emberfrost {

class FireChar;
class VisionCone;

class VisionTarget : public platform::Component {
 public:
  bool visible = true;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

// The markers of one engine's scene, in the order they came: an engine service, made by the first marker.
// The sensors look at them in this order (and so freeze and report in it).
class VisionRegistry {
 public:
  VisionRegistry();
  ~VisionRegistry();
  static VisionRegistry& Of(platform::Engine& engine);

  const std::vector<VisionTarget*>& Markers() const { return markers_; }
  void Add(VisionTarget& marker);
  void Remove(VisionTarget& marker);
  bool Holds(const VisionTarget* marker) const;

  // Counts so far, for the sensors' shared grid: it is made again when one of them moved.
  uint64_t arrivals = 0;
  uint64_t departures = 0;
  uint64_t attacks = 0;

  struct Grid;
  Grid& SharedGrid() { return *grid_; }

 private:
  std::vector<VisionTarget*> markers_;
  std::unique_ptr<Grid> grid_;
};

class Frostgaze final : public platform::Component {
 public:
  float vision_angle = 30.0f;         // [deg] > 0, full width of the view sector
  float vision_range = 10.0f;         // [m] > 0, on the floor plane
  float vision_near_range = 5.0f;     // [m] > 0, the display's inner band
  float vision_height_above = 1.0f;   // [m] a target must be less than this above the eye
  float vision_height_below = 10.0f;  // [m] ... and less than this below it
  float touch_range = 1.0f;           // [m] > 0, caught whatever the direction
  platform::LayerMask vision_mask = platform::LayerMask::Everything();  // what blocks sight
  platform::Transform* eye = nullptr;                                   // null: the king's own position
  platform::ObjectTemplate vision_prefab;  // the sector display (holding a VisionCone), optional

  platform::Event<FireChar&> onAttack;
  VisionCone* vision = nullptr;

  glm::vec3 EyePosition() const;
  // The sight rule for one object (without the touch pass and the marker's `visible`).
  bool IsSeen(const platform::GameObject& target) const;

  // One sensing pass (what Update does every frame).
  void Sense();

 protected:
  void Start() override;
  void Update() override { Sense(); }

 private:
  // What the sight rule needs of the king, taken once per pass and again after each freeze (whoever
  // hears of it may move or turn the king).
  struct View {
    glm::vec3 eye;
    glm::vec3 forward;
    platform::PhysicsWorld* physics;
  };
  View CurrentView() const;
  // The sight rule's tests before the ray: out of sight, in sight without a ray to cast, or in sight
  // if the ray says so.
  enum class Sight { Out, In, IfRayClear };
  Sight SightBeforeRay(const View& view, glm::vec3 targetPosition) const;
  bool Sees(const View& view, const platform::GameObject& target, glm::vec3 targetPosition) const;
  // The ray from the eye to the target on the floor plane hits nothing or the target first.
  bool RayClear(const View& view, const platform::GameObject& target, glm::vec3 targetPosition) const;
  static bool Freezable(VisionTarget& marker);  // a fire character not frozen yet
  bool Attack(VisionTarget& marker);            // true when it froze the character
  std::vector<VisionTarget*> scan_;             // the markers this pass looks at, in registry order
  std::vector<uint32_t> scanIndex_;             // their places among the engine's markers (near ones only)
};

}  // namespace emberfrost
