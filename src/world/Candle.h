#pragma once
// Candle: one of the objects the fire side lights. It lights itself from the fire characters that
// stand in its trigger volume:
//   stay (once per physics step per collider): ignored when lit or not a "FireChar"; a frozen
//        character clears isLoading, unless an unfrozen one lit in the same step; otherwise
//        isLoading, progress += step, and at progress >= requiredTimeToLit: lit, onLit, then
//        onLitContentEvent;
//   exit of a "FireChar" while unlit: isLoading cleared;
//   every frame, unlit with progress > 0 and not loading: progress -= frame time (not clamped).
// The display ("Progress" on the animator, and the candle's look) shows clamp(progress / required).
// So two characters light twice as fast, and a candle left alone loses progress at the rate of time.
// A frozen character standing beside an unfrozen one never stops the candle growing, whatever order
// the engine reports them in: if the frozen one's report came last in every step, the candle would
// drain each frame by what it grew each step and never light.
// Lighting time is counted in whole microseconds, so that a 0.02 s step adds exactly 0.02 s: a 2 s
// candle lights on the 100th step (float sums of 0.02 fall just short of 2 and took a 101st).
#include "match/ILevelObjects.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Event.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace platform {
class Animator;
}

namespace emberfrost {

class Candle final : public platform::Component, public ICandle {
 public:
  platform::Animator* animator = nullptr;
  // onLit (ICandle) is raised when it lights.
  platform::Event<> onLitContentEvent;  // content effects, after onLit, when a character lights it

  bool IsLit() const override { return isLit_; }
  bool IsLoading() const { return isLoading_; }
  float Progress() const { return static_cast<float>(static_cast<double>(progressUs_) * 1e-6); }  // [s] accumulated
  float RequiredTimeToLit() const { return requiredTimeToLit_; }
  float DisplayedProgress() const { return displayed_; }  // [0..1]

  glm::vec3 GetPosition() const;
  void SetData(float reqTime);
  // Lit at once (bonus levels): onLit raised, display 1, progress kept; no content event. Calling it
  // again raises onLit again.
  void LightManually();

 protected:
  void Update() override;
  void OnTriggerStay(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 private:
  void SetProgressAnimation(float p);
  void ShowProgress();
  bool isLit_ = false;
  bool isLoading_ = false;
  int64_t progressUs_ = 0;          // [us] accumulated lighting time; may end a frame below 0
  float requiredTimeToLit_ = 2.0f;  // [s]
  int64_t requiredUs_ = 2'000'000;  // [us] the same, counted
  uint64_t lightingStep_ = 0;       // the physics step of the last lighting report (0: none yet)
  float displayed_ = 0.0f;
};

}  // namespace emberfrost
