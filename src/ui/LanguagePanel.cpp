#include "ui/LanguagePanel.h"

#include "core/GameSettings.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Controls.h"

namespace emberfrost {

void LanguagePanel::Awake() {
  const std::weak_ptr<const void> guard = LifeToken();
  for (const Entry& entry : entries)
    if (entry.button) entry.button->onClick.Subscribe([this, tag = entry.tag] { Choose(tag); }, guard);
  if (closeButton) closeButton->onClick.Subscribe([this] { Close(); }, guard);
}

void LanguagePanel::Open() { Object().SetActive(true); }

void LanguagePanel::Close() { Object().SetActive(false); }

void LanguagePanel::Choose(const std::string& tag) {
  if (GameSettings* settings = GetEngine().FindObjectOfType<GameSettings>())
    settings->ChooseLanguage(tag);
  else
    platform::LogError("LanguagePanel: there are no settings to keep the language in; it is not changed");
  Close();
  onChosen.Raise(tag);
}

}  // namespace emberfrost
