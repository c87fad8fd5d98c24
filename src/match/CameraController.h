#pragma once
// CameraController: the camera rig of a level. An overview camera (upperCam) shows the arena over the
// main menu; when play starts its priority drops to 0 and the camera system blends to the follow camera
// (followCam), which follows the player's character. The follow camera's priority must be above 0 and the
// overview camera's above the follow camera's (scene content).
#include "platform/runtime/Component.h"

#include <glm/vec2.hpp>

namespace platform {
class VirtualCamera;
}

namespace emberfrost {

class IPlayerControl;

class CameraController : public platform::Component {
 public:
  platform::VirtualCamera* upperCam = nullptr;   // overview camera (content)
  platform::VirtualCamera* followCam = nullptr;  // in-play camera (content)
  // The follow camera keeps the arena in the part of the screen the interface's bars leave free: bands
  // in canvas units of the reference's height turned to the screen (1920 upright, 1080 on its side).
  float topBand = 0.0f;           // >= 0, under the top bar on a portrait screen
  float topBandLandscape = 0.0f;  // >= 0, the same on a landscape screen (the counter shares the bar's row)
  float bottomBand = 0.0f;        // >= 0, under the bottom strip
  float arenaMargin = 1.2f;       // [m] >= 0 of ground past the arena's edge the follow camera may show
  // (0, 1]: the player stays inside this middle part of the free play area, the arena's edge or not.
  float keepPlayerInside = 0.7f;

  // The arena's floor, centred on the origin: the follow camera keeps its view on it (and the walls).
  void SetArena(glm::vec2 size);

  // The covered share of the screen's height at the top and bottom for a screen of this size.
  glm::vec2 CoveredFor(glm::vec2 screenSize) const;

  // The follow camera follows and looks at the player's character.
  void SetPlayer(IPlayerControl& pc);
  // The overview camera gives way to the follow camera.
  void FocusToGame();

 protected:
  // The screen may turn or be resized: the bands are measured against its shape every frame.
  void LateUpdate() override;
};

}  // namespace emberfrost
