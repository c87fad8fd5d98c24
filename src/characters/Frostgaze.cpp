#include "characters/Frostgaze.h"

#include "characters/FireChar.h"
#include "characters/VisionCone.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Transform.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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
// Candidates are handed back in registry order: the sensors freeze (and report) in that order. The grid
// is flat (cells over the markers' extent, each marker once, in cell order) and keeps the positions it
// was made with, so that a query passes over the markers of its cells beyond its reach.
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
  static constexpr int kMaxSide = 256;  // cells a side at most (the cells grow beyond that)

  void Refresh(const VisionRegistry& registry, uint64_t frame) {
    if (made_ && frame == frame_ && registry.arrivals == arrivals_ && registry.departures == departures_ &&
        registry.attacks == attacks_)
      return;
    made_ = true;
    frame_ = frame;
    arrivals_ = registry.arrivals;
    departures_ = registry.departures;
    attacks_ = registry.attacks;
    markers_.assign(registry.Markers().begin(), registry.Markers().end());
    const size_t count = markers_.size();
    at_.resize(count);
    seen_.assign(count, 0);
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (size_t i = 0; i < count; ++i) {
      const glm::vec3 p = markers_[i]->GetTransform().Position();
      at_[i] = {p.x, p.z};
      // A marker nowhere (not a finite place) is near nothing: it is left off the grid.
      if (!std::isfinite(p.x) || !std::isfinite(p.z)) continue;
      lo = glm::min(lo, at_[i]);
      hi = glm::max(hi, at_[i]);
    }
    width_ = depth_ = 0;
    if (!(lo.x <= hi.x)) return;
    origin_ = lo;
    cell_ = std::max(
        {kCell, (hi.x - lo.x) / static_cast<float>(kMaxSide - 1), (hi.y - lo.y) / static_cast<float>(kMaxSide - 1)});
    width_ = std::min(kMaxSide, static_cast<int>((hi.x - lo.x) / cell_) + 1);
    depth_ = std::min(kMaxSide, static_cast<int>((hi.y - lo.y) / cell_) + 1);
    cellStart_.assign(static_cast<size_t>(width_) * static_cast<size_t>(depth_) + 1, 0);
    cellOf_.assign(count, -1);
    for (size_t i = 0; i < count; ++i) {
      if (!std::isfinite(at_[i].x) || !std::isfinite(at_[i].y)) continue;
      const int c = Cell(at_[i].x, origin_.x, width_) + Cell(at_[i].y, origin_.y, depth_) * width_;
      cellOf_[i] = c;
      ++cellStart_[static_cast<size_t>(c) + 1];
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    items_.resize(static_cast<size_t>(cellStart_.back()));
    for (size_t i = 0; i < count; ++i)
      if (cellOf_[i] >= 0)
        items_[static_cast<size_t>(fill_[static_cast<size_t>(cellOf_[i])]++)] = static_cast<uint32_t>(i);
  }

  int Cell(float v, float origin, int cells) const {
    const float c = std::floor((v - origin) / cell_);
    return c < 0.0f ? 0 : (c >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<int>(c));
  }

  void Collect(glm::vec3 centre, float radius) {
    if (width_ == 0 || !std::isfinite(centre.x) || !std::isfinite(centre.z) || !(radius >= 0.0f)) return;
    const int x0 = Cell(centre.x - radius, origin_.x, width_), x1 = Cell(centre.x + radius, origin_.x, width_);
    const int z0 = Cell(centre.z - radius, origin_.y, depth_), z1 = Cell(centre.z + radius, origin_.y, depth_);
    // A hair over the reach's square: rounding never leaves out one the cells would have given.
    const float reachSq = radius * radius * 1.0001f + 1e-6f;
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const auto c = static_cast<size_t>(z * width_ + x);
        for (int k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
          const uint32_t i = items_[static_cast<size_t>(k)];
          const float dx = at_[i].x - centre.x, dz = at_[i].y - centre.z;
          if (seen_[i] == stamp_ || dx * dx + dz * dz > reachSq) continue;
          seen_[i] = stamp_;
          picked_.push_back(i);
        }
      }
  }

  bool made_ = false;
  uint64_t frame_ = 0, arrivals_ = 0, departures_ = 0, attacks_ = 0;
  std::vector<VisionTarget*> markers_;  // in registry order
  std::vector<glm::vec2> at_;           // per marker: its place on the floor (x, z) when the grid was made
  glm::vec2 origin_{0.0f};
  float cell_ = kCell;
  int width_ = 0, depth_ = 0;
  std::vector<int> cellStart_, cellOf_, fill_;  // cell c holds items_[cellStart_[c] .. cellStart_[c + 1])
  std::vector<uint32_t> items_;                 // markers in cell order
  std::vector<uint64_t> seen_;                  // per marker: the query that last picked it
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

Frostgaze::Sight Frostgaze::SightBeforeRay(const View& view, glm::vec3 targetPosition) const {
  const glm::vec3 d = targetPosition - view.eye;
  const glm::vec3 f(d.x, 0.0f, d.z);
  const float flat = glm::length(f);
  // The angle last: it is the dearest of the four.
  const bool inSector = flat < vision_range && d.y < vision_height_above && d.y > -vision_height_below &&
                        platform::AngleDegrees(view.forward, f) < vision_angle * 0.5f;
  const bool inTouch = glm::length(d) < touch_range;
  if (!inSector && !inTouch) return Sight::Out;
  if (!view.physics || flat <= 0.0f) return Sight::In;
  return Sight::IfRayClear;
}

bool Frostgaze::Sees(const View& view, const platform::GameObject& target, glm::vec3 targetPosition) const {
  const Sight sight = SightBeforeRay(view, targetPosition);
  if (sight != Sight::IfRayClear) return sight == Sight::In;
  return RayClear(view, target, targetPosition);
}

bool Frostgaze::RayClear(const View& view, const platform::GameObject& target, glm::vec3 targetPosition) const {
  const glm::vec3 d = targetPosition - view.eye;
  const glm::vec3 f(d.x, 0.0f, d.z);
  const float flat = glm::length(f);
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
    if (!touching) {
      if (!marker->Object().ActiveInHierarchy()) continue;
      const Sight sight = SightBeforeRay(view, at);
      if (sight == Sight::Out) continue;
      if (sight == Sight::IfRayClear) {
        if (!Freezable(*marker)) {
          // Nothing to freeze whatever the ray says: none is cast, but the world is brought up to date
          // as the ray would have done (a ray shorter than a hair is no ray and does nothing), so that
          // the queries after it find what they would have.
          if (glm::length(glm::vec3(at.x - view.eye.x, 0.0f, at.z - view.eye.z)) > 1e-12f)
            view.physics->PrepareQueries();
          continue;
        }
        if (!RayClear(view, marker->Object(), at)) continue;
      }
    }
    if (!Attack(*marker)) continue;
    view = CurrentView();
    widenAfter(i + 1);
  }
}

bool Frostgaze::Freezable(VisionTarget& marker) {
  const FireChar* fireChar = marker.Object().GetComponent<FireChar>();
  return fireChar && !fireChar->IsFrozen();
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
