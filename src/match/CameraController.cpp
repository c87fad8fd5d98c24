#include "match/CameraController.h"

#include "match/IPlayerControl.h"

namespace emberfrost {

void CameraController::SetPlayer(IPlayerControl& pc) {
  if (!followCam) return;
  platform::Transform& target = pc.PlayerTransform();
  followCam->SetFollow(&target);
  followCam->SetLookAt(&target);
}

void CameraController::FocusToGame() {
  if (upperCam) upperCam->SetPriority(0);
}

}  // namespace emberfrost
