#pragma once
// Physics layers: every object sits on one layer (GameObject::Layer, 0..31); a LayerMask is a set
// of layers, bit i standing for layer i. Ray casts and overlap queries take a mask; contacts
// between two layers can be switched off in the world (PhysicsWorld::IgnoreLayerCollision).
//
// Named layers (content refers to layers by these names):
//   0 "Default"   1 "TransparentFX"   2 "Ignore Raycast"   4 "Water"   5 "UI"
//   8 "Ground"    9 "Obstacle"       10 "Character"       11 "Pickup"
// The other indices have no name but can be used by number.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace platform {

struct LayerMask {
  static constexpr int kLayerCount = 32;

  uint32_t value = 0;  // bit i = layer i

  constexpr LayerMask() = default;
  constexpr LayerMask(uint32_t bits) : value(bits) {}  // implicit: a plain bit set is a mask
  constexpr operator uint32_t() const { return value; }

  static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
  static constexpr LayerMask Nothing() { return LayerMask(0u); }
  // Every layer but "Ignore Raycast": what a ray cast tests when the caller names no mask.
  static constexpr LayerMask DefaultRaycastLayers() { return LayerMask(~(1u << 2)); }
  // The set holding just one layer; an index outside 0..31 gives the empty set.
  static constexpr LayerMask OfLayer(int layer) {
    return (layer >= 0 && layer < kLayerCount) ? LayerMask(1u << layer) : LayerMask(0u);
  }

  constexpr bool Contains(int layer) const { return (value & OfLayer(layer).value) != 0; }
  constexpr LayerMask With(int layer) const { return LayerMask(value | OfLayer(layer).value); }
  constexpr LayerMask Without(int layer) const { return LayerMask(value & ~OfLayer(layer).value); }

  // Layer index of a named layer; nullopt for a name that is not in the table.
  static std::optional<int> NameToLayer(std::string_view name);
  // Name of a layer; "" for an index that has no name (or is out of range).
  static std::string_view LayerToName(int layer);
  // The set of the named layers. Throws std::invalid_argument naming the first unknown name,
  // so a content loader can report it with its own location.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace platform
