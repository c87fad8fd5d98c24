#include "tools/AdminPanel.h"

#include "core/ApplicationManager.h"
#include "core/GameData.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "world/MapController.h"

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace emberfrost {

namespace {

// The ten fields, in the order they are shown, parsed and written.
struct FieldInfo {
  // Pointers to members let the same loops serve every field of the panel and the record.
  platform::InputField* AdminPanel::*field;
  const char* label;
  // The code tests only this pointer and takes the other when it is null, so a row with neither
  // set would access the record through a null member pointer.
  float GameData::*floatValue;  // one of the two is set
  int GameData::*intValue;
};

// The row order decides which problem is reported when several fields are wrong. The size must
// match the rows: a missing row would be filled with null member pointers.
constexpr std::array<FieldInfo, 10> kFields = {{
    {&AdminPanel::firePlayerSpeed, "Fire player speed", &GameData::firePlayerSpeed, nullptr},
    {&AdminPanel::icePlayerSpeed, "Ice player speed", &GameData::icePlayerSpeed, nullptr},
    {&AdminPanel::fireAISpeed, "Fire AI speed", &GameData::fireAISpeed, nullptr},
    {&AdminPanel::iceAISpeed, "Ice AI speed", &GameData::iceKingSpeed, nullptr},
    {&AdminPanel::iceAIAngularSpeed, "Ice AI angular speed", &GameData::iceKingAngularSpeed, nullptr},
    {&AdminPanel::fireBoostMultiplier, "Fire boost multiplier", &GameData::fireBoostSpeedMultiplier, nullptr},
    {&AdminPanel::fireBoostDuration, "Fire boost duration", &GameData::fireBoostDuration, nullptr},
    {&AdminPanel::candleLitTime, "Candle lit time", &GameData::candleLitTime, nullptr},
    {&AdminPanel::gameDuration, "Game duration", nullptr, &GameData::gameTime},
    {&AdminPanel::helpOthersBonus, "Help others bonus", nullptr, &GameData::helpBonusTime},
}};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

void AdminPanel::Start() {
  if (levelDropdown) {
    // The selection stays where content put it; clearing the options must not move it.
    const int selected = levelDropdown->Value();
    levelDropdown->ClearOptions();
    std::vector<std::string> options;
    for (int i = 1; mapController && i <= mapController->GetLevelCount(); ++i)
      options.push_back("level " + std::to_string(i));
    levelDropdown->AddOptions(options);
    levelDropdown->SetValueWithoutNotify(selected);
  }
  if (!gameData) return;
  for (const FieldInfo& info : kFields) {
    platform::InputField* field = this->*info.field;
    if (!field) continue;
    field->SetTextWithoutNotify(info.floatValue ? FormatFixed(gameData->*info.floatValue, 1, culture)
                                                : std::to_string(gameData->*info.intValue));
  }
}

void AdminPanel::OnClickSave() {
  if (!gameData) {
    Refuse("there is no tuning record to write to");
    return;
  }
  // Every field is read and checked before anything is written.
  std::array<std::variant<float, int>, kFields.size()> values;
  for (size_t i = 0; i < kFields.size(); ++i) {
    const FieldInfo& info = kFields[i];
    platform::InputField* field = this->*info.field;
    if (!field) {
      Refuse(std::string(info.label) + ": the panel has no field for it");
      return;
    }
    const std::string& text = field->GetText();
    if (info.floatValue) {
      const std::optional<float> value = ParseFloat(text, culture);
      if (!value) {
        Refuse(std::string(info.label) + ": " + Quoted(text) + " is not a number");
        return;
      }
      if (*value <= 0.0f) {
        Refuse(std::string(info.label) + ": " + Quoted(text) + " must be more than 0");
        return;
      }
      values[i] = *value;
    } else {
      const std::optional<int> value = ParseInt(text);
      if (!value) {
        Refuse(std::string(info.label) + ": " + Quoted(text) + " is not a whole number");
        return;
      }
      if (*value <= 0 || *value > GameData::kMaxWholeSeconds) {
        Refuse(std::string(info.label) + ": " + Quoted(text) + " must be from 1 to " +
               std::to_string(GameData::kMaxWholeSeconds) + " seconds");
        return;
      }
      values[i] = *value;
    }
  }
  for (size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].floatValue)
      gameData->*kFields[i].floatValue = std::get<float>(values[i]);
    else
      gameData->*kFields[i].intValue = std::get<int>(values[i]);
  }
  saveProblem_.clear();
  if (messageText) messageText->SetText("");
  const int level = (levelDropdown ? levelDropdown->Value() : 0) + 1;
  if (auto* profile = GetEngine().GetService<ApplicationManager>())
    profile->PlayLevel(level);
  else
    platform::LogError("AdminPanel: there is no profile to start level " + std::to_string(level) + " with");
}

// The text is moved into saveProblem_ last, because the log line and the message still need it.
void AdminPanel::Refuse(std::string problem) {
  platform::LogWarn("AdminPanel: not saved: " + problem);
  if (messageText) messageText->SetText(problem + " - nothing was saved");
  saveProblem_ = std::move(problem);
}

}  // namespace emberfrost
