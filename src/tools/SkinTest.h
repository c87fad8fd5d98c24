#pragma once
// SkinTest: a test-scene rig that switches one character model between its looks from buttons: the body
// material (neutral, fire, ice), the ice king's crown and three costumes. Showing a costume leaves the body
// material as it is; the two "default" looks hide every costume first.
#include "platform/runtime/Component.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace platform {
class GameObject;
class Renderable;
}  // namespace platform

namespace emberfrost {

// A body material: the colour and glow a renderer draws the body with.
struct BodyMaterial {
  glm::vec4 colour{1.0f};
  glm::vec3 emissive{0.0f};
};

class SkinTest : public platform::Component {
 public:
  // Content
  platform::GameObject* IceKingCrown = nullptr;
  std::vector<platform::GameObject*> SkinBluesBro;
  std::vector<platform::GameObject*> SkinDemon;
  std::vector<platform::GameObject*> SkinHippie;
  platform::Renderable* charRenderer = nullptr;
  BodyMaterial FireMaterial;
  BodyMaterial IceMaterial;
  BodyMaterial neutralMaterial;

  // Body material
  void SetNeutralMaterial() { SetMaterial(neutralMaterial); }
  void SetFireMaterial() { SetMaterial(FireMaterial); }
  void SetIceMaterial() { SetMaterial(IceMaterial); }

  // Looks
  void DisableAllObjects();  // the crown, then every costume object (blues bro, demon, hippie)
  void FireCharDefault();    // DisableAllObjects, fire material
  void IceKingDefault();     // DisableAllObjects, crown shown, ice material
  void DemonSkin();
  void BluesBroSkin();
  void HippieSkin();

 private:
  void SetMaterial(const BodyMaterial& material);
  void ShowOnly(const std::vector<platform::GameObject*>& costume);
};

}  // namespace emberfrost
