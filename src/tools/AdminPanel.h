#pragma once
// AdminPanel: the developer screen that retunes ten values of the shared tuning record and starts any
// level. On its first frame it lists "level 1" ... "level N" (N = the level builder's level count, asked
// again before every step) and writes the current values into its fields ("0.0" for the eight fractional
// values, "0" for the two whole seconds, in the device's culture). OnClickSave parses the fields in order,
// writes them back in that order and starts the chosen level through the profile (not stored).
//
// A developer tool refuses a bad save rather than writing half of it: when a field is not a number, or a
// speed, time or multiplier is zero or negative (the candle lighting time and the boost duration are
// divisors), nothing is written, no level starts, and the panel stays open saying which field is wrong.
// Whole seconds must also stay within the tuning record's limit. Edits live in memory only.
#include "platform/runtime/Component.h"
#include "core/NumberFormat.h"

#include <string>

namespace platform {
class Dropdown;
class InputField;
class Text;
}  // namespace platform

namespace emberfrost {

struct GameData;
class MapController;

class AdminPanel : public platform::Component {
 public:
  // Content
  GameData* gameData = nullptr;
  platform::InputField* firePlayerSpeed = nullptr;
  platform::InputField* icePlayerSpeed = nullptr;
  platform::InputField* fireAISpeed = nullptr;
  platform::InputField* iceAISpeed = nullptr;
  platform::InputField* iceAIAngularSpeed = nullptr;
  platform::InputField* fireBoostMultiplier = nullptr;
  platform::InputField* fireBoostDuration = nullptr;
  platform::InputField* gameDuration = nullptr;
  platform::InputField* candleLitTime = nullptr;
  platform::InputField* helpOthersBonus = nullptr;
  platform::Dropdown* levelDropdown = nullptr;
  MapController* mapController = nullptr;
  platform::Text* messageText = nullptr;  // where a refused save is explained (optional)

  NumberCulture culture = NumberCulture::Current();

  // Bound to the panel's save button.
  void OnClickSave();
  // Why the last save was refused; empty after a save that went through.
  const std::string& SaveProblem() const { return saveProblem_; }

 protected:
  void Start() override;

 private:
  void Refuse(std::string problem);
  std::string saveProblem_;
};

}  // namespace emberfrost
