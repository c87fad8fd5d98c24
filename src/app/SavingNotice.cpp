#include "app/SavingNotice.h"

#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace emberfrost::app {

void SavingNotice::Update() {
  if (!store || !line) return;
  const bool unsaved = !store->IsPersistent();
  if (line->Object().ActiveSelf() != unsaved) line->Object().SetActive(unsaved);
}

SavingNotice* InstallSavingNotice(platform::Engine& engine) {
  auto* store = engine.GetService<platform::PrefsStore>();
  if (!store) return nullptr;
  platform::GameObject& root = engine.CreateObject("SavingNotice");
  engine.KeepAcrossLoads(root);
  auto& canvas = root.AddComponent<platform::Canvas>();
  canvas.sortingOrder = 1000;  // above the game's screens and the advertisement overlay

  platform::GameObject& band = engine.CreateObject("Line", &root.GetTransform());
  auto& rect = band.AddComponent<platform::RectTransform>();
  rect.anchorMin = {0.0f, 1.0f};
  rect.anchorMax = {1.0f, 1.0f};
  rect.pivot = {0.5f, 1.0f};
  rect.sizeDelta = {-40.0f, 56.0f};
  rect.SetAnchoredPosition({0.0f, -12.0f});
  auto& text = band.AddComponent<platform::Text>();
  text.SetText(SavingNotice::kText);
  text.fontSize = 30.0f;
  text.bold = true;
  text.autoSize = true;
  text.colour = {1.0f, 0.86f, 0.35f, 1.0f};

  auto& notice = root.AddComponent<SavingNotice>();
  notice.store = store;
  notice.line = &text;
  band.SetActive(!store->IsPersistent());
  return &notice;
}

}  // namespace emberfrost::app
