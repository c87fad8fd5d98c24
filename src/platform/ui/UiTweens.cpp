#include "platform/ui/UiTweens.h"

#include "platform/runtime/Transform.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace platform {

TweenPtr TweenAnchoredPosition(TweenManager& tweens, RectTransform& rect, glm::vec2 to, float duration) {
  RectTransform* target = &rect;
  return tweens
      .To([target] { return target->AnchoredPosition(); }, [target](glm::vec2 v) { target->SetAnchoredPosition(v); },
          to, duration)
      ->SetTarget(target)
      ->SetLink(rect.LifeToken());
}

TweenPtr TweenScale(TweenManager& tweens, Component& owner, glm::vec3 to, float duration) {
  Transform* transform = &owner.GetTransform();
  return tweens
      .To([transform] { return transform->LocalScale(); }, [transform](glm::vec3 v) { transform->SetLocalScale(v); },
          to, duration)
      ->SetTarget(transform)
      ->SetLink(owner.LifeToken());
}

TweenPtr TweenFillAmount(TweenManager& tweens, UiImage& image, float to, float duration) {
  UiImage* target = &image;
  return tweens
      .To([target] { return target->FillAmount(); }, [target](float v) { target->SetFillAmount(v); }, to, duration)
      ->SetTarget(target)
      ->SetLink(image.LifeToken());
}

}  // namespace platform
