#pragma once
// Candle: one of the objects the fire side lights. It lights itself from the fire characters that
// stand in its trigger volume:
//   stay (once per physics step per collider): ignored when lit or not a "FireChar"; a frozen
//        character clears isLoading; otherwise isLoading, progress += step, and at
//        progress >= requiredTimeToLit: lit, onLit, then onLitContentEvent;
//   exit of a "FireChar" while unlit: isLoading cleared;
//   every frame, unlit with progress > 0 and not loading: progress -= frame time (not clamped).
// The display ("Progress" on the animator, and the candle's look) shows clamp(progress / required).
// So two characters light twice as fast, and a candle left alone loses progress at the rate of time.
#include "platform/runtime/Component.h"
#include "platform/runtime/Event.h"

#include <glm/vec3.hpp>

namespace platform {
class Animator;
}

namespace emberfrost {

class Candle : public platform::Component {
 public:
  platform::Animator* animator = nullptr;
  platform::Event<> onLit;
  platform::Event<> onLitContentEvent;  // content effects, after onLit, when a character lights it

  bool IsLit() const { return isLit_; }
  bool IsLoading() const { return isLoading_; }
  float Progress() const { return progress_; }             // [s] accumulated lighting time
  float RequiredTimeToLit() const { return requiredTimeToLit_; }
  float DisplayedProgress() const { return displayed_; }   // [0..1]

  glm::vec3 GetPosition() const;
  void SetData(float reqTime) { requiredTimeToLit_ = reqTime; }
  // Lit at once (bonus levels): onLit raised, display 1, progress kept; no content event. Calling it
  // again raises onLit again.
  void LightManually();

 protected:
  void Update() override;
  void OnTriggerStay(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 private:
  void SetProgressAnimation(float p);
  bool isLit_ = false;
  bool isLoading_ = false;
  float progress_ = 0.0f;
  float requiredTimeToLit_ = 2.0f;
  float displayed_ = 0.0f;
};

}  // namespace emberfrost
