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

void CameraController::SetArena(glm::vec2 size) {
  if (!followCam) return;
  if (!(size.x > 0.0f && size.y > 0.0f)) {
    followCam->confine.reset();
    return;
  }
  platform::GroundFrame frame;
  frame.min = -0.5f * size;
  frame.max = 0.5f * size;
  frame.margin = arenaMargin;
  frame.topCovered = topCovered;
  frame.bottomCovered = bottomCovered;
  frame.keepInside = keepPlayerInside;
  followCam->confine = frame;
}

void CameraController::FocusToGame() {
  if (upperCam) upperCam->priority = 0;
}

}  // namespace emberfrost
