#pragma once
// DistanceTrigger: the ice king's proximity sphere. It reports the fire character or ice king that
// entered it.
#include "platform/runtime/Component.h"
#include "platform/runtime/Event.h"

namespace platform {
class SphereCollider;
}  // namespace platform

namespace emberfrost {

class FireChar;
class IceChar;

class DistanceTrigger : public platform::Component {
 public:
  platform::Event<FireChar&> onFireCharComeClose;
  platform::Event<IceChar&> onIceCharComeClose;
  platform::SphereCollider* sphereCollider = nullptr;

  void SetRadius(float f);
  float Radius() const;

 protected:
  void Awake() override;
  void OnTriggerEnter(platform::Collider& other) override;
};

}  // namespace emberfrost
