/*
 * Translates between layer names and indices by searching one fixed table, and builds masks from
 * names through the same lookup.
 */
#include "platform/physics/LayerMask.h"

#include <array>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

struct NamedLayer {
  int layer;
  std::string_view name;
};

// Indices 3, 6, 7 and 12 to 31 have no entry.
constexpr std::array<NamedLayer, 9> kNamedLayers{{
    {0, "Default"},
    {1, "TransparentFX"},
    {2, "Ignore Raycast"},
    {4, "Water"},
    {5, "UI"},
    {8, "Ground"},
    {9, "Obstacle"},
    {10, "Character"},
    {11, "Pickup"},
}};

}  // namespace

// The match is exact and case-sensitive, so "ground" finds nothing.
std::optional<int> LayerMask::NameToLayer(std::string_view name) {
  for (const NamedLayer& l : kNamedLayers)
    if (l.name == name) return l.layer;
  return std::nullopt;
}

std::string_view LayerMask::LayerToName(int layer) {
  for (const NamedLayer& l : kNamedLayers)
    if (l.layer == layer) return l.name;
  return {};
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask mask;
  for (std::string_view name : names) {
    const std::optional<int> layer = NameToLayer(name);
    // One unknown name rejects the whole list. {"Water", "Ground"} gives 16 + 256 = 272; a
    // repeated name changes nothing.
    if (!layer) throw std::invalid_argument("unknown physics layer '" + std::string(name) + "'");
    mask = mask.With(*layer);
  }
  return mask;
}

}  // namespace platform
