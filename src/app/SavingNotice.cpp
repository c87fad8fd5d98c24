#include "app/SavingNotice.h"

#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/text/StringTable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/LayoutRules.h"
#include "platform/ui/RectTransform.h"
#include "platform/web/Page.h"

#include <memory>

namespace emberfrost::app {

void SavingNotice::Update() {
  if (!store || !band) return;
  const bool pending = store->HasPendingWrites();
  const bool unsaved = !store->IsPersistent() || pending;
  // In the browser a write is saved once its copy to the browser's storage has completed.
  const bool syncing = !unsaved && platform::StorageSyncPending();
  const bool shown = unsaved || syncing;
  if (band->ActiveSelf() != shown) band->SetActive(shown);
  if (shown && line) {
    const std::string text = platform::Tr(GetEngine(), pending ? kPendingText : unsaved ? kText : kSyncText);
    if (line->GetText() != text) line->SetText(text);
  }
}

SavingNotice* InstallSavingNotice(platform::Engine& engine) {
  auto* store = engine.GetService<platform::PrefsStore>();
  if (!store) return nullptr;
  platform::GameObject& root = engine.CreateObject("SavingNotice");
  engine.KeepAcrossLoads(root);
  auto& canvas = root.AddComponent<platform::Canvas>();
  canvas.sortingOrder = 1000;  // above the game's screens and the advertisement overlay

  // A dark pill across the top, under the HUD's bars and candle counter (which reach 312 units below
  // the top edge) and over the menu title's line (from 360): it covers neither the HUD nor a button.
  platform::GameObject& band = engine.CreateObject("Line", &root.GetTransform());
  auto& rect = band.AddComponent<platform::RectTransform>();
  rect.anchorMin = {0.5f, 1.0f};
  rect.anchorMax = {0.5f, 1.0f};
  rect.pivot = {0.5f, 1.0f};
  rect.sizeDelta = {920.0f, 36.0f};
  rect.SetAnchoredPosition({0.0f, -318.0f});
  // A landscape screen has no room under the bar (the counter shares the bar's row, and the menu's column
  // puts its corner buttons just under it): the line runs along the top edge, above the bar's plates
  // (which start 36 units below the edge).
  platform::RectLayout landscape = rect.Layout();
  landscape.anchoredPosition = {0.0f, -2.0f};
  landscape.sizeDelta = {920.0f, 32.0f};
  rect.SetRule(std::make_shared<platform::LandscapeLayout>(rect.Layout(), landscape));
  auto& plate = band.AddComponent<platform::Panel>();
  plate.colour = {0.06f, 0.08f, 0.16f, 0.72f};
  plate.cornerRadius = 18.0f;
  plate.raycastTarget = false;

  platform::GameObject& textObject = engine.CreateObject("Text", &band.GetTransform());
  auto& textRect = textObject.AddComponent<platform::RectTransform>();
  textRect.Stretch();
  textRect.sizeDelta = {-24.0f, 0.0f};
  auto& text = textObject.AddComponent<platform::Text>();
  text.SetText(platform::Tr(engine, SavingNotice::kText));
  text.fontSize = 28.0f;
  text.bold = true;
  text.autoSize = true;
  text.raycastTarget = false;
  text.colour = {1.0f, 0.86f, 0.35f, 1.0f};

  auto& notice = root.AddComponent<SavingNotice>();
  notice.store = store;
  notice.band = &band;
  notice.line = &text;
  band.SetActive(!store->IsPersistent());
  return &notice;
}

}  // namespace emberfrost::app
