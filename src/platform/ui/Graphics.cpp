#include "platform/ui/Graphics.h"

#include "platform/runtime/GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

glm::vec4 SwatchColour(const Sprite& sprite) {
  if (sprite.swatch.w > 0.0f) return sprite.swatch;
  // FNV-1a of the name picks a hue; saturation and value stay pleasant.
  uint32_t hash = 2166136261u;
  // The cast to an unsigned byte gives the same colour whether the platform's char is signed or
  // not.
  for (const char c : sprite.name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  const float hue = static_cast<float>(hash % 360u) / 60.0f;
  const float s = 0.55f, v = 0.90f;
  const float c = v * s;
  const float x = c * (1.0f - std::abs(std::fmod(hue, 2.0f) - 1.0f));
  glm::vec3 rgb;
  switch (static_cast<int>(hue)) {
    case 0: rgb = {c, x, 0}; break;
    case 1: rgb = {x, c, 0}; break;
    case 2: rgb = {0, c, x}; break;
    case 3: rgb = {0, x, c}; break;
    case 4: rgb = {x, 0, c}; break;
    default: rgb = {c, 0, x}; break;
  }
  // Adding v - c = 0.405 lifts the strongest channel to 0.9. A hue of 90 degrees gives x = 0.2475
  // and so (0.6525, 0.9, 0.405).
  return {rgb + (v - c), 1.0f};
}

void UiMaterial::SetVector(std::string_view property, glm::vec4 value) {
  auto it = vectors.find(property);
  if (it == vectors.end())
    vectors.emplace(std::string(property), value);
  else
    it->second = value;
}

glm::vec4 UiMaterial::GetVector(std::string_view property, glm::vec4 fallback) const {
  const auto it = vectors.find(property);
  return it == vectors.end() ? fallback : it->second;
}

void UiImage::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

void TextBlock::Set(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  runs_ = ParseMarkup(text_);
}

glm::vec3 WorldText::AnchorPoint() const { return GetTransform().Position() + offset; }

}  // namespace platform
