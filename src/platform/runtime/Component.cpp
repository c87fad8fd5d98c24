#include "platform/runtime/Component.h"

#include "platform/runtime/Engine.h"

namespace platform {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || destroyed_) return;
  // Stored before the engine call, so code run from there already sees the new state.
  enabled_ = enabled;
  // On an inactive object only the flag changes.
  if (!object_->ActiveInHierarchy()) return;
  if (enabled) {
    engine_->CallAwakeAndEnable(*this);
  } else {
    engine_->CallDisable(*this);
  }
}

bool Component::IsActiveAndEnabled() const {
  // object_ starts out null, so it is tested before the call through it.
  return enabled_ && !destroyed_ && object_ && object_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) { return engine_->StartRoutine(std::move(routine), this); }

void Component::StopRoutine(RoutineHandle& handle) {
  engine_->StopRoutine(handle);
  handle = RoutineHandle{};
}

void Component::StopAllRoutines() { engine_->StopRoutinesOf(this); }

}  // namespace platform
