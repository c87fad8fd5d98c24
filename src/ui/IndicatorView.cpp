#include "ui/IndicatorView.h"

#include "platform/indicators/OffScreenIndicators.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <functional>
#include <string>

namespace emberfrost {

size_t IndicatorView::ArrowWidgets(int look) const {
  return look >= 0 && static_cast<size_t>(look) < arrows_.size() ? arrows_[static_cast<size_t>(look)].size() : 0;
}

platform::RectTransform* IndicatorView::ArrowWidget(int look, size_t slot) const {
  if (slot >= ArrowWidgets(look)) return nullptr;
  return arrows_[static_cast<size_t>(look)][slot];
}

std::string IndicatorView::ArrowCount(int look, size_t slot) const {
  if (slot >= ArrowWidgets(look) || static_cast<size_t>(look) >= counts_.size()) return "";
  const std::vector<platform::Text*>& counts = counts_[static_cast<size_t>(look)];
  const platform::Text* count = slot < counts.size() ? counts[slot] : nullptr;
  return count && count->Object().ActiveInHierarchy() ? count->GetText() : "";
}

platform::RectTransform* IndicatorView::BoxWidget(size_t slot) const {
  return slot < boxes_.size() ? boxes_[slot] : nullptr;
}

// Fills the pool up to `slot`: slot 3 on an empty pool makes four widgets, 0 to 3. They start
// inactive, and Update activates just the one it asked for.
platform::RectTransform* IndicatorView::Acquire(std::vector<platform::RectTransform*>& pool, size_t slot,
                                                const platform::ObjectTemplate& tpl) {
  while (pool.size() <= slot) {
    platform::GameObject& object = GetEngine().Instantiate(tpl, &GetTransform(), "Indicator");
    platform::RectTransform* rect = object.GetComponent<platform::RectTransform>();
    // Guarantees that a pool never holds null, since Update uses the widgets unchecked.
    if (!rect) rect = &object.AddComponent<platform::RectTransform>();
    object.SetActive(false);
    pool.push_back(rect);
  }
  return pool[slot];
}

// With a reach of 110 and a widget spanning x 400 to 600 with its top at 300, an arrow at (350,
// 200) moves to y 410, while one at x 250 stays. The height only ever rises, so clearing a later
// widget cannot push the arrow back into an earlier one.
glm::vec2 IndicatorView::ClearOfRisers(glm::vec2 arrowCentre) const {
  const float reach = std::max(arrowReach, 0.0f);
  for (const platform::RectTransform* rect : keepClearAbove) {
    if (!rect || !rect->Object().ActiveInHierarchy()) continue;
    const platform::UiRect box = rect->CanvasRect();
    // Only an arrow that would reach into the widget stands on it; the others keep their place at the edge.
    const bool over = arrowCentre.x > box.min.x - reach && arrowCentre.x < box.max.x + reach;
    if (over && arrowCentre.y < box.max.y + reach) arrowCentre.y = box.max.y + reach;
  }
  return arrowCentre;
}

void IndicatorView::Update() {
  // Nothing drawn, nothing placed: once every widget is hidden there is nothing to do.
  if (!GetEngine().IsDrawing() && shownSorted_.empty()) return;
  auto* indicators = GetEngine().GetService<platform::OffScreenIndicators>();
  if (indicators && canvas) {
    const float scale = canvas->Scale();
    const float top = platform::IsLandscape(canvas->Size()) ? topReserveLandscape : topReserve;
    indicators->edgeMargin = std::max(arrowReach, 0.0f) * scale;
    indicators->reserved = {0.0f, std::max(top, 0.0f) * scale, 0.0f, std::max(bottomReserve, 0.0f) * scale};
    indicators->arrowSpacing = std::max(arrowSpacing, 0.0f) * scale;
    indicators->covered = {0.0f, std::max(topCovered, 0.0f) * scale, 0.0f, std::max(bottomCovered, 0.0f) * scale};
    indicators->groupAbove = std::max(groupAbove, 0);
  }
  if (arrows_.size() < arrowTemplates.size()) arrows_.resize(arrowTemplates.size());
  if (counts_.size() < arrowTemplates.size()) counts_.resize(arrowTemplates.size());
  std::vector<platform::RectTransform*>& used = used_;
  used.clear();
  if (indicators && canvas) {
    for (const platform::IndicatorPlacement& p : indicators->Placements()) {
      platform::RectTransform* widget = nullptr;
      if (p.kind == platform::IndicatorKind::Box) {
        if (!boxTemplate) continue;
        widget = Acquire(boxes_, p.slot, boxTemplate);
      } else {
        if (p.look < 0 || static_cast<size_t>(p.look) >= arrowTemplates.size() ||
            !arrowTemplates[static_cast<size_t>(p.look)]) {
          if (!warnedLook_) platform::LogWarn("IndicatorView: no arrow template for look " + std::to_string(p.look));
          warnedLook_ = true;
          continue;
        }
        const auto look = static_cast<size_t>(p.look);
        widget = Acquire(arrows_[look], p.slot, arrowTemplates[look]);
        std::vector<platform::Text*>& counts = counts_[look];
        while (counts.size() < arrows_[look].size()) {
          platform::GameObject* label = arrows_[look][counts.size()]->Object().FindChild(kCountName);
          counts.push_back(label ? label->GetComponentInChildren<platform::Text>(true) : nullptr);
        }
        if (platform::Text* count = counts[p.slot]) {
          if (p.count > 1) count->SetText(std::to_string(p.count));
          if (platform::GameObject* label = widget->Object().FindChild(kCountName)) label->SetActive(p.count > 1);
        }
      }
      widget->Object().SetActive(true);
      const glm::vec2 at = canvas->WindowToCanvas(p.screenPosition);
      widget->SetCanvasPosition(p.kind == platform::IndicatorKind::Arrow ? ClearOfRisers(at) : at);
      widget->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, p.angle));
      used.push_back(widget);
    }
  }
  // Looked up by address (sorted once), so that hundreds of markers do not cost a search of the shown
  // widgets per pooled one; the pools are still hidden in their own order.
  std::vector<platform::RectTransform*>& shown = shownSorted_;
  shown.assign(used.begin(), used.end());
  std::sort(shown.begin(), shown.end(), std::less<>());
  auto hideUnused = [&shown](const std::vector<platform::RectTransform*>& pool) {
    for (platform::RectTransform* w : pool)
      if (!std::binary_search(shown.begin(), shown.end(), w, std::less<>())) w->Object().SetActive(false);
  };
  for (const auto& pool : arrows_) hideUnused(pool);
  hideUnused(boxes_);
}

}  // namespace emberfrost
