#pragma once
// The looks behind the HUD's animation controllers: small components that read an Animator's state and
// parameters and colour, scale and pulse the widgets of a candle-counter step or of the timer display.
// The game code only sets the parameters ("IceMode", "Lit"; "Alert", "Increase"); everything here is
// presentation.
#include "platform/anim/Animator.h"
#include "platform/runtime/Component.h"

#include <glm/vec4.hpp>

namespace platform {
class UiImage;
class Panel;
class Text;
}  // namespace platform

namespace emberfrost {

class CandleCounter;

// Unlit -> Lit on the trigger "Lit".
platform::AnimatorController CandleStepController();
// Idle -> Increase on the trigger "Increase", back to Idle when the clip ends.
platform::AnimatorController TimerController();

class CandleStepLook : public platform::Component {
 public:
  platform::Animator* animator = nullptr;
  platform::UiImage* plate = nullptr;
  platform::UiImage* flame = nullptr;  // shown on a lit step only
  platform::UiImage* wick = nullptr;   // a bare candle, shown on a step not lit: the two differ by shape,
                                       // not only by brightness (a colour-blind or greyscale view keeps it)

  bool IsLitLook() const { return lit_; }

 protected:
  void LateUpdate() override;

 private:
  bool lit_ = false;
  const CandleCounter* counter_ = nullptr;
  bool counterLooked_ = false;
};

class TimerLook : public platform::Component {
 public:
  platform::Animator* animator = nullptr;
  platform::Text* text = nullptr;
  platform::Panel* plate = nullptr;
  glm::vec4 normalText{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 alertText{1.0f, 0.32f, 0.25f, 1.0f};
  glm::vec4 increaseText{0.55f, 1.0f, 0.55f, 1.0f};

 protected:
  void LateUpdate() override;
};

}  // namespace emberfrost
