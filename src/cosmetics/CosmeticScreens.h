#pragma once
// The cosmetic screens of the gameplay scene, laid out for the portrait canvas: the shop (two tabs of
// tiles under a clear strip where the preview character stands), the skin progress screen and the trail
// offer screen. Every panel starts hidden. Also the shop preview: a fire character model in the skin
// looks, kept in front of the main camera while it is shown.
#include "platform/runtime/Component.h"

#include <vector>

namespace platform {
class Engine;
class GameObject;
class Transform;
}  // namespace platform

namespace emberfrost {

class ActorSkinHelper;
class CosmeticShopHelper;
class CosmeticShopPanel;
class SkinProgressPanel;
class TrailOfferPanel;
struct PartSpec;
struct SkinWardrobe;

struct CosmeticScreens {
  CosmeticShopPanel* shop = nullptr;
  SkinProgressPanel* skinProgress = nullptr;
  TrailOfferPanel* trailOffer = nullptr;
};

// The panels go under `layer` (a full-screen rectangle of the canvas).
CosmeticScreens BuildCosmeticScreens(platform::Engine& engine, platform::Transform& layer,
                                     CosmeticShopHelper& cosmeticShopHelper);

// Keeps its object standing in the 3D scene at a point of the main camera's view, facing the camera and
// swaying gently, so that the model shows in the clear strip of the shop.
class ShopPreviewStage : public platform::Component {
 public:
  float screenHeight = 0.14f;  // [0..1] of the screen's height the model takes, whatever the lens
  float modelHeight = 1.9f;    // [m] from the model's feet to its top
  float viewportX = 0.5f;      // [0..1] left to right
  float viewportY = 0.229f;    // [0..1] top to bottom, where the model's middle stands
  float swayDegrees = 28.0f;   // [deg] either way
  float swayPeriod = 5.0f;     // [s] > 0, real time

 protected:
  void LateUpdate() override;
};

// The preview character: an inactive world object carrying the body parts and every skin look of the fire
// model. Returns its skin component (the catalogue's previewActor); its object is the screen
// controller's shopPreview.
ActorSkinHelper& BuildShopPreview(platform::Engine& engine, const std::vector<PartSpec>& body,
                                  const SkinWardrobe& wardrobe);

}  // namespace emberfrost
