#include "characters/DistanceTrigger.h"

#include "characters/FireChar.h"
#include "core/Tags.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/GameObject.h"

namespace emberfrost {

void DistanceTrigger::Awake() {
  if (!sphereCollider) sphereCollider = Object().GetComponent<platform::SphereCollider>();
}

void DistanceTrigger::SetRadius(float f) {
  if (sphereCollider) sphereCollider->SetRadius(f);
}

// Without a collider the radius reads 0 and SetRadius does nothing.
float DistanceTrigger::Radius() const { return sphereCollider ? sphereCollider->Radius() : 0.0f; }

void DistanceTrigger::OnTriggerEnter(platform::Collider& other) {
  platform::GameObject& o = other.Object();
  if (o.CompareTag(tags::kFireChar))
    if (FireChar* f = o.GetComponent<FireChar>()) onFireCharComeClose.Raise(*f);
  if (o.CompareTag(tags::kIceChar))
    if (IceChar* i = o.GetComponent<IceChar>()) onIceCharComeClose.Raise(*i);
}

}  // namespace emberfrost
