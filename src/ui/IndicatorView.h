#pragma once
// IndicatorView: the HUD side of the off-screen markers. Every frame it shows one widget per placement
// of the engine's off-screen indicator facility: an arrow of the marker's look at the screen edge, turned
// towards the target, or a box over a visible one. Widgets come from one pool per arrow look and one for
// boxes, made from templates on demand and hidden while unused. Indicators carry neither the marker's
// colour nor a distance text. Placements are those of the previous late frame (the facility places after
// every component's late update).
#include "platform/runtime/Component.h"
#include "platform/runtime/Engine.h"

#include <vector>

namespace platform {
class Canvas;
class RectTransform;
}  // namespace platform

namespace emberfrost {

class IndicatorView : public platform::Component {
 public:
  // Templates (set at assembly): arrowTemplates[look], the arrow pointing along +x; and the box.
  std::vector<platform::ObjectTemplate> arrowTemplates;
  platform::ObjectTemplate boxTemplate;
  platform::Canvas* canvas = nullptr;

  // Widgets made so far (for tests): arrows of a look, boxes.
  size_t ArrowWidgets(int look) const;
  size_t BoxWidgets() const { return boxes_.size(); }
  // The widget showing arrow slot `slot` of `look` / box slot `slot`, or none.
  platform::RectTransform* ArrowWidget(int look, size_t slot) const;
  platform::RectTransform* BoxWidget(size_t slot) const;

 protected:
  void Update() override;

 private:
  platform::RectTransform* Acquire(std::vector<platform::RectTransform*>& pool, size_t slot,
                                   const platform::ObjectTemplate& tpl);
  std::vector<std::vector<platform::RectTransform*>> arrows_;
  std::vector<platform::RectTransform*> boxes_;
  std::vector<platform::RectTransform*> used_;  // this frame's shown widgets, kept for its storage
  bool warnedLook_ = false;
};

}  // namespace emberfrost
