#pragma once
// Tweens of interface values: anchored position, scale, fill amount. Each is linked to the
// widget's life (it dies with it) and registered with a target for TweenManager::Kill:
// the RectTransform for positions, the object's Transform for scales, the UiImage for fills.
#include "platform/runtime/Tween.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform {

class UiImage;
class RectTransform;
class Transform;
class Component;

TweenPtr TweenAnchoredPosition(TweenManager& tweens, RectTransform& rect, glm::vec2 to, float duration);
// The owner is any component of the object (its life token links the tween).
TweenPtr TweenScale(TweenManager& tweens, Component& owner, glm::vec3 to, float duration);
TweenPtr TweenFillAmount(TweenManager& tweens, UiImage& image, float to, float duration);

}  // namespace platform
