#pragma once
// CameraController: the camera rig of a level. An overview camera (upperCam) shows the arena over the
// main menu; when play starts its priority drops to 0 and the camera system blends to the follow camera
// (followCam), which follows the player's character. The follow camera's priority must be above 0 and the
// overview camera's above the follow camera's (scene content).
#include "platform/runtime/Component.h"

namespace platform {
class VirtualCamera;
}

namespace emberfrost {

class IPlayerControl;

class CameraController : public platform::Component {
 public:
  platform::VirtualCamera* upperCam = nullptr;   // overview camera (content)
  platform::VirtualCamera* followCam = nullptr;  // in-play camera (content)

  // The follow camera follows and looks at the player's character.
  void SetPlayer(IPlayerControl& pc);
  // The overview camera gives way to the follow camera.
  void FocusToGame();
};

}  // namespace emberfrost
