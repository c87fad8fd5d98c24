#include "characters/Frostgaze.h"

#include "characters/FireChar.h"
#include "characters/VisionCone.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Transform.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace emberfrost {

namespace {

// Below this many markers every sensor simply scans them all.
constexpr size_t kGridFrom = 32;
constexpr float kCell = 4.0f;  // [m] side of a grid cell on the floor plane
// [m] added to every query: a marker may have moved this far since the grid was made in the same frame
// (characters move in physics steps and in the navigation update, before and after every sensor; this
// only covers someone moving one in between).
constexpr float kMargin = 1.0f;

// The markers of the registry on a grid of the floor plane, made at most once a frame and shared by
// every sensor of that frame, so that a sensor looks only at the markers near it instead of all of them.
// Candidates are handed back in registry order: the sensors freeze (and report) in that order.
class MarkerGrid {
 public:
  // Markers in registry order whose grid position lies within `radius` (plus the margin) of one of the
  // two centres on the floor plane. Handed back as positions in Markers(), ascending.
  const std::vector<uint32_t>& Near(const VisionRegistry& registry, uint64_t frame, glm::vec3 a, float radiusA,
                                    glm::vec3 b, float radiusB) {
    Refresh(registry, frame);
    picked_.clear();
    ++stamp_;
    Collect(a, radiusA + kMargin);
    Collect(b, radiusB + kMargin);
    std::sort(picked_.begin(), picked_.end());
    return picked_;
  }
  // The engine's markers in registry order as of the last Near: the registry as the sensor found it.
  const std::vector<VisionTarget*>& Markers() const { return markers_; }

 private:
  static int64_t Key(int x, int z) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(z); }
  static int CellOf(float v) { return static_cast<int>(std::floor(v / kCell)); }

  void Refresh(const VisionRegistry& registry, uint64_t frame) {
    if (made_ && frame == frame_ && registry.arrivals == arrivals_ && registry.departures == departures_ &&
        registry.attacks == attacks_)
      return;
    made_ = true;
    frame_ = frame;
    arrivals_ = registry.arrivals;
    departures_ = registry.departures;
    attacks_ = registry.attacks;
    markers_.clear();
    for (auto& [key, cell] : cells_) cell.clear();
    for (VisionTarget* m : registry.Markers()) {
      const glm::vec3 p = m->GetTransform().Position();
      cells_[Key(CellOf(p.x), CellOf(p.z))].push_back(static_cast<uint32_t>(markers_.size()));
      markers_.push_back(m);
    }
    seen_.assign(markers_.size(), 0);
  }

  void Collect(glm::vec3 centre, float radius) {
    const int x0 = CellOf(centre.x - radius), x1 = CellOf(centre.x + radius);
    const int z0 = CellOf(centre.z - radius), z1 = CellOf(centre.z + radius);
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z) {
        const auto it = cells_.find(Key(x, z));
        if (it == cells_.end()) continue;
        for (uint32_t i : it->second) {
          if (seen_[i] == stamp_) continue;
          seen_[i] = stamp_;
          picked_.push_back(i);
        }
      }
  }

  bool made_ = false;
  uint64_t frame_ = 0, arrivals_ = 0, departures_ = 0, attacks_ = 0;
  std::vector<VisionTarget*> markers_;  // in registry order
  std::unordered_map<int64_t, std::vector<uint32_t>> cells_;
  std::vector<uint64_t> seen_;  // per marker: the query that last picked it
  uint64_t stamp_ = 0;
  std::vector<uint32_t> picked_;
};

}  // namespace

// The grid lives beside the registry it is made of, one per engine.
struct VisionRegistry::Grid : MarkerGrid {};

VisionRegistry::VisionRegistry() : grid_(std::make_unique<Grid>()) {}
VisionRegistry::~VisionRegistry() = default;

VisionRegistry& VisionRegistry::Of(platform::Engine& engine) {
  if (auto* registry = engine.GetService<VisionRegistry>()) return *registry;
  return engine.AddService(std::make_unique<VisionRegistry>());
}

void VisionRegistry::Add(VisionTarget& marker) {
  markers_.push_back(&marker);
  ++arrivals;
}

void VisionRegistry::Remove(VisionTarget& marker) {
  if (std::erase(markers_, &marker) > 0) ++departures;
}

bool VisionRegistry::Holds(const VisionTarget* marker) const {
  return std::find(markers_.begin(), markers_.end(), marker) != markers_.end();
}

void VisionTarget::Awake() { VisionRegistry::Of(GetEngine()).Add(*this); }

// At an engine's tear-down (no destroy calls) the registry goes with the engine.
void VisionTarget::OnDestroy() {
  if (auto* registry = GetEngine().GetService<VisionRegistry>()) registry->Remove(*this);
}

glm::vec3 Frostgaze::EyePosition() const { return eye ? eye->Position() : GetTransform().Position(); }

void Frostgaze::Start() {
  if (!vision_prefab) return;
  platform::GameObject& display = GetEngine().Instantiate(vision_prefab, nullptr, "VisionCone");
  display.GetTransform().SetPosition(EyePosition());
  display.GetTransform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  display.GetTransform().SetParent(&GetTransform(), true);
  vision = display.GetComponent<VisionCone>();
  if (vision) vision->Follow(*this, vision_angle, vision_range, vision_near_range);
}

Frostgaze::View Frostgaze::CurrentView() const {
  return {EyePosition(), GetTransform().Forward(), GetEngine().GetService<platform::PhysicsWorld>()};
}

bool Frostgaze::IsSeen(const platform::GameObject& target) const {
  if (!target.ActiveInHierarchy()) return false;
  return Sees(CurrentView(), target, target.GetTransform().Position());
}

bool Frostgaze::Sees(const View& view, const platform::GameObject& target, glm::vec3 targetPosition) const {
  const glm::vec3 d = targetPosition - view.eye;
  const glm::vec3 f(d.x, 0.0f, d.z);
  const float flat = glm::length(f);
  // The angle last: it is the dearest of the four.
  const bool inSector = flat < vision_range && d.y < vision_height_above && d.y > -vision_height_below &&
                        platform::AngleDegrees(view.forward, f) < vision_angle * 0.5f;
  const bool inTouch = glm::length(d) < touch_range;
  if (!inSector && !inTouch) return false;
  if (!view.physics || flat <= 0.0f) return true;
  const auto hit = view.physics->Raycast(view.eye, f, flat, vision_mask);
  if (!hit) return true;
  return hit->object && hit->object->GetTransform().IsChildOf(target.GetTransform());
}

void Frostgaze::Sense() {
  const glm::vec3 own = GetTransform().Position();
  VisionRegistry& markers = VisionRegistry::Of(GetEngine());
  const std::vector<VisionTarget*>& registry = markers.Markers();
  // The reach of both passes: touch range about the king, the sector (or touch range) about the eye.
  const glm::vec3 eyeAtQuery = EyePosition();
  const float sightReach = std::max(vision_range, touch_range);
  bool nearOnly =
      registry.size() >= kGridFrom && std::isfinite(sightReach) && std::isfinite(touch_range) && sightReach < 1e4f;
  MarkerGrid& grid = markers.SharedGrid();
  if (nearOnly) {
    const std::vector<uint32_t>& near =
        grid.Near(markers, GetEngine().GetTime().frameCount, eyeAtQuery, sightReach, own, touch_range);
    scanIndex_.assign(near.begin(), near.end());
    scan_.clear();
    for (uint32_t i : near) scan_.push_back(grid.Markers()[i]);
  } else {
    scan_.assign(registry.begin(), registry.end());
  }
  // While the registry stands still, the snapshot is all alive; after a departure (an attack destroyed
  // some) each marker is looked up.
  const uint64_t departuresAtSnapshot = markers.departures;
  auto alive = [&markers, departuresAtSnapshot](VisionTarget* m) {
    return markers.departures == departuresAtSnapshot || markers.Holds(m);
  };
  // Touch pass
  for (VisionTarget* marker : scan_) {
    if (!alive(marker)) continue;
    if (glm::length(marker->GetTransform().Position() - own) < touch_range) Attack(*marker);
  }
  // Sight pass
  View view = CurrentView();
  // Whoever heard of a freeze may have moved the eye beyond what the near markers were picked for: after
  // the first `done` of them, every marker that followed in the registry as the pass found it is looked at.
  auto widenAfter = [&](size_t done) {
    if (!nearOnly || glm::length(view.eye - eyeAtQuery) <= kMargin * 0.5f) return;
    const std::vector<VisionTarget*>& all = grid.Markers();
    const size_t from = done == 0 ? 0 : scanIndex_[done - 1] + 1;
    scan_.erase(scan_.begin() + static_cast<std::ptrdiff_t>(done), scan_.end());
    scan_.insert(scan_.end(), all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    nearOnly = false;
  };
  widenAfter(0);
  for (size_t i = 0; i < scan_.size(); ++i) {
    VisionTarget* marker = scan_[i];
    if (!alive(marker) || !marker->visible) continue;
    const glm::vec3 at = marker->GetTransform().Position();
    const bool touching = glm::length(at - own) < touch_range;
    if (!touching && !(marker->Object().ActiveInHierarchy() && Sees(view, marker->Object(), at))) continue;
    if (!Attack(*marker)) continue;
    view = CurrentView();
    widenAfter(i + 1);
  }
}

bool Frostgaze::Attack(VisionTarget& marker) {
  FireChar* fireChar = marker.Object().GetComponent<FireChar>();
  if (!fireChar || fireChar->IsFrozen()) return false;
  // Whoever hears of a freeze may move characters: the grid is made again after it.
  ++VisionRegistry::Of(GetEngine()).attacks;
  fireChar->Freeze();
  onAttack.Raise(*fireChar);
  return true;
}

}  // namespace emberfrost
