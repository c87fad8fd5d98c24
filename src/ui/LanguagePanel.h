#pragma once
// LanguagePanel: the list of the game's languages, opened from the menu's language button. Each entry
// is a language in its own name, the first one the device's language; the player's choice is stored in
// the settings (GameSettings::ChooseLanguage) and the menu is built again in it at once (the level is
// loaded anew, still in its menu). Closing it (its X, Escape, B) changes nothing.
#include "platform/runtime/Component.h"
#include "platform/runtime/Event.h"

#include <string>
#include <vector>

namespace platform {
class Button;
}  // namespace platform

namespace emberfrost {

class LanguagePanel : public platform::Component {
 public:
  struct Entry {
    std::string tag;  // "" for the device's language
    platform::Button* button = nullptr;
  };
  std::vector<Entry> entries;
  platform::Button* closeButton = nullptr;

  // Raised with the chosen tag ("" = the device's) once it is stored; the screen controller reloads.
  platform::Event<const std::string&> onChosen;

  void Open();
  void Close();
  // Stores `tag` as the player's language and raises onChosen.
  void Choose(const std::string& tag);

 protected:
  void Awake() override;
};

}  // namespace emberfrost
