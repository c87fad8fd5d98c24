#include "ui/ScreenLooks.h"

#include "ui/GamePanel.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiTweens.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace emberfrost {

// No transition leads out of Lit, so a lit step stays lit as far as this controller goes.
platform::AnimatorController CandleStepController() {
  platform::AnimatorController c;
  c.states.push_back({"Unlit", 1.0f, true, {}});
  c.states.push_back({"Lit", 1.0f, true, {}});
  platform::AnimationTransition lit;
  lit.from = "Unlit";
  lit.to = "Lit";
  lit.conditions.push_back({platform::AnimationCondition::Kind::Trigger, "Lit", 0.0f});
  c.transitions.push_back(lit);
  c.defaultState = "Unlit";
  return c;
}

platform::AnimatorController TimerController() {
  platform::AnimatorController c;
  c.states.push_back({"Idle", 1.0f, true, {}});
  c.states.push_back({"Increase", 0.6f, false, {}});
  platform::AnimationTransition increase;
  increase.to = "Increase";
  increase.conditions.push_back({platform::AnimationCondition::Kind::Trigger, "Increase", 0.0f});
  platform::AnimationTransition back;
  back.from = "Increase";
  back.to = "Idle";
  // This transition has no condition: reaching normalized time 1, the clip's end, is what leads
  // back.
  back.exitTime = 1.0f;
  c.transitions.push_back(increase);
  c.transitions.push_back(back);
  c.defaultState = "Idle";
  return c;
}

void CandleStepLook::LateUpdate() {
  if (!animator) return;
  const bool ice = animator->GetBool("IceMode");
  const bool lit = animator->CurrentState() == "Lit";
  // Fire side: a dark wick that catches a warm flame. Ice side: frosted steps the fire side warms up.
  if (plate) {
    if (ice)
      plate->colour = lit ? glm::vec4(0.20f, 0.42f, 0.72f, 1.0f) : glm::vec4(0.10f, 0.18f, 0.32f, 0.9f);
    else
      plate->colour = lit ? glm::vec4(0.52f, 0.20f, 0.06f, 1.0f) : glm::vec4(0.22f, 0.13f, 0.09f, 0.9f);
  }
  if (flame) flame->SetEnabled(lit || !wick);
  if (wick) {
    wick->SetEnabled(!lit);
    wick->colour = ice ? glm::vec4(0.62f, 0.78f, 0.92f, 0.85f) : glm::vec4(0.62f, 0.52f, 0.46f, 0.9f);
  }
  if (flame) {
    if (lit)
      flame->colour = ice ? glm::vec4(1.0f, 0.50f, 0.22f, 1.0f) : glm::vec4(1.0f, 0.70f, 0.18f, 1.0f);
    else
      flame->colour = ice ? glm::vec4(0.55f, 0.72f, 0.88f, 0.7f) : glm::vec4(0.45f, 0.38f, 0.34f, 0.8f);
  }
  // See-through while a character stands under the counter.
  if (!counterLooked_) {
    counter_ = Object().GetComponentInParent<CandleCounter>();
    counterLooked_ = true;
  }
  if (counter_ && counter_->opacity < 1.0f)
    for (platform::UiImage* image : {plate, flame, wick})
      if (image) image->colour.w *= counter_->opacity;
  if (lit && !lit_) {
    GetTransform().SetLocalScale(glm::vec3(1.45f));
    platform::TweenScale(GetEngine().Tweens(), *this, glm::vec3(1.0f), 0.35f)->SetEase(platform::Ease::OutBack);
  }
  lit_ = lit;
}

void TimerLook::LateUpdate() {
  if (!animator) return;
  const bool alert = animator->GetBool("Alert");
  const bool increasing = animator->CurrentState() == "Increase";
  float scale = 1.0f;
  glm::vec4 colour = alert ? alertText : normalText;
  if (increasing) {
    scale = 1.0f + 0.3f * (1.0f - std::fmin(animator->NormalizedTime(), 1.0f));
    colour = increaseText;
  } else if (alert) {
    const float t = static_cast<float>(GetEngine().GetTime().time);
    scale = 1.0f + 0.07f * std::sin(t * glm::two_pi<float>() * 1.5f);
  }
  if (text) text->colour = colour;
  if (plate) plate->outlineColour = alert ? glm::vec4(1.0f, 0.32f, 0.25f, 1.0f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.25f);
  GetTransform().SetLocalScale(glm::vec3(scale));
}

}  // namespace emberfrost
