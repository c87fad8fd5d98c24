#include "match/CameraController.h"

#include "match/IPlayerControl.h"
#include "platform/camera/CameraSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>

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
  const glm::vec2 covered = CoveredFor(GetEngine().GetInput().ScreenSize());
  frame.topCovered = covered.x;
  frame.bottomCovered = covered.y;
  frame.keepInside = keepPlayerInside;
  followCam->confine = frame;
}

glm::vec2 CameraController::CoveredFor(glm::vec2 screenSize) const {
  const float height = platform::OrientedReference(screenSize).y;
  const float top = platform::IsLandscape(screenSize) ? topBandLandscape : topBand;
  return {std::max(top, 0.0f) / height, std::max(bottomBand, 0.0f) / height};
}

void CameraController::LateUpdate() {
  if (!followCam || !followCam->confine) return;
  const glm::vec2 covered = CoveredFor(GetEngine().GetInput().ScreenSize());
  followCam->confine->topCovered = covered.x;
  followCam->confine->bottomCovered = covered.y;
}

void CameraController::FocusToGame() {
  if (upperCam) upperCam->priority = 0;
}

}  // namespace emberfrost
