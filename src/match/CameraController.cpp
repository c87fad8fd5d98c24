#include "match/CameraController.h"

#include "match/IPlayerControl.h"
#include "platform/camera/CameraSystem.h"

namespace emberfrost {

void CameraController::SetPlayer(IPlayerControl& pc) {
  if (!followCam) return;
  platform::Transform& target = pc.PlayerTransform();
  followCam->SetFollow(&target);
  followCam->SetLookAt(&target);
}

void CameraController::FocusToGame() {
  if (upperCam) upperCam->priority = 0;
}

}  // namespace emberfrost
