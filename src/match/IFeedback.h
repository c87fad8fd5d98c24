#pragma once
// What the match controller needs of the feedback controller (FxController).
#include <glm/vec3.hpp>

namespace emberfrost {

// Haptic pulse kinds (FxController::HapticType).
enum class HapticType { Success = 0, Fail = 1, Light = 2, Medium = 3, Hard = 4 };

class IFeedback {
 public:
  virtual ~IFeedback() = default;
  // Suppressed by the feedback controller itself when haptics are switched off.
  virtual void PlayHaptic(HapticType type) = 0;
  // The floating "+N" bonus-time text at a world position.
  virtual void ShowBonusTime(glm::vec3 position, int seconds) = 0;
};

}  // namespace emberfrost
