#pragma once
// The window's notice that the profile is not being saved (the data folder cannot be written, or a
// write failed during play), or, in the browser, that the latest change is still being saved: one line on a dark pill near the top of the screen, clear of the HUD's top
// bars and of the menu's buttons, above every other canvas, kept across scene loads. The log says the same, with the reason, when it happens.
#include "platform/runtime/Component.h"

namespace platform {
class Engine;
class GameObject;
class PrefsStore;
class Text;
}  // namespace platform

namespace emberfrost::app {

class SavingNotice : public platform::Component {
 public:
  // What the line says (keys of the string table).
  static constexpr const char* kText = "profile.not_saving";
  static constexpr const char* kPendingText = "profile.pending";
  // In the browser, while the latest change is being copied to the browser's storage.
  static constexpr const char* kSyncText = "profile.syncing";

  // Shows the line while the store plays without saving, or while changes wait for the profile's lock.
  void Update() override;

  platform::PrefsStore* store = nullptr;
  platform::GameObject* band = nullptr;  // the pill, shown and hidden
  platform::Text* line = nullptr;        // the text on it
};

// Puts up the notice for the engine's profile store (nothing when the engine has none).
SavingNotice* InstallSavingNotice(platform::Engine& engine);

}  // namespace emberfrost::app
