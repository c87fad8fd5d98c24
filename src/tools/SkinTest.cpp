/*
 * Switches one model between looks by toggling accessory objects and copying a colour and glow
 * onto its body renderer. A change of costume hides the crown and all costumes before showing the
 * new one, so two are not left on together.
 */
#include "tools/SkinTest.h"

#include "platform/runtime/GameObject.h"
#include "platform/scene/Renderable.h"

namespace emberfrost {

namespace {

void SetAll(const std::vector<platform::GameObject*>& objects, bool active) {
  for (platform::GameObject* object : objects)
    if (object) object->SetActive(active);
}

}  // namespace

void SkinTest::SetMaterial(const BodyMaterial& material) {
  // Without a renderer the material calls do nothing, while the costumes still work.
  if (!charRenderer) return;
  charRenderer->colour = material.colour;
  charRenderer->emissive = material.emissive;
}

void SkinTest::DisableAllObjects() {
  if (IceKingCrown) IceKingCrown->SetActive(false);
  SetAll(SkinBluesBro, false);
  SetAll(SkinDemon, false);
  SetAll(SkinHippie, false);
}

void SkinTest::FireCharDefault() {
  DisableAllObjects();
  SetFireMaterial();
}

void SkinTest::IceKingDefault() {
  DisableAllObjects();
  if (IceKingCrown) IceKingCrown->SetActive(true);
  SetIceMaterial();
}

void SkinTest::ShowOnly(const std::vector<platform::GameObject*>& costume) {
  DisableAllObjects();
  // Must follow the hide, because this costume is in the lists just hidden.
  SetAll(costume, true);
}

void SkinTest::DemonSkin() { ShowOnly(SkinDemon); }
void SkinTest::BluesBroSkin() { ShowOnly(SkinBluesBro); }
void SkinTest::HippieSkin() { ShowOnly(SkinHippie); }

}  // namespace emberfrost
