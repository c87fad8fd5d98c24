#pragma once
// IndicatorView: the HUD side of the off-screen markers. Every frame it shows one widget per placement
// of the engine's off-screen indicator facility: an arrow of the marker's look at the screen edge, turned
// towards the target, or a box over a visible one. Widgets come from one pool per arrow look and one for
// boxes, made from templates on demand and hidden while unused. Indicators carry neither the marker's
// colour nor a distance text. Placements are those of the previous late frame (the facility places after
// every component's late update).
//
// The view also tells the facility, in window pixels, where arrows may sit: far enough inside the
// screen that a whole arrow shows (`arrowReach`), clear of the HUD's top band and of the banner strip
// along the bottom, and `arrowSpacing` apart so arrows towards one side do not pile up. An arrow that
// would reach into a widget rising from the bottom while it shows (`keepClearAbove`) stands on its top.
// Arrows' badges keep names placed in the scene off them.
#include "platform/runtime/Component.h"
#include "platform/runtime/Engine.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace platform {
class Canvas;
class RectTransform;
class Text;
}  // namespace platform

namespace emberfrost {

class IndicatorView : public platform::Component {
 public:
  // Templates (set at assembly): arrowTemplates[look], the arrow pointing along +x; and the box.
  std::vector<platform::ObjectTemplate> arrowTemplates;
  platform::ObjectTemplate boxTemplate;
  platform::Canvas* canvas = nullptr;

  // Room for the arrows, in canvas units (turned into window pixels with the canvas's scale).
  float arrowReach = 110.0f;         // >= 0, from an arrow's centre to the tip of its pointer, plus a little air
  float topReserve = 0.0f;           // >= 0, band along the top kept free (the HUD's bars and counter)
  float topReserveLandscape = 0.0f;  // >= 0, the same on a landscape screen
  float bottomReserve = 0.0f;        // >= 0, band along the bottom kept free (the banner strip)
  float arrowSpacing = 130.0f;       // >= 0, least distance between neighbouring arrows' centres
  // Bands whose picture the HUD hides (the top bar, the banner strip): a character wholly under one
  // cannot be seen and gets an arrow; one partly in view gets none.
  float topCovered = 0.0f;     // >= 0
  float bottomCovered = 0.0f;  // >= 0
  // More arrows of one look than this along one edge show as one arrow with the count on it (0: never).
  int groupAbove = 3;
  // The child of an arrow template that shows a group's count: a text somewhere under this name.
  static constexpr const char* kCountName = "Count";
  // Widgets rising from the bottom (a hint over the stick's place) that arrows keep clear of while they
  // show: an arrow that would reach into one stands on its top instead; arrows beside it stay at the edge.
  std::vector<const platform::RectTransform*> keepClearAbove;
  // Where an arrow centred at arrowCentre (canvas units) is shown, clear of those widgets.
  glm::vec2 ClearOfRisers(glm::vec2 arrowCentre) const;

  // The count shown on arrow slot `slot` of `look` ("" when it stands for one marker), for tests.
  std::string ArrowCount(int look, size_t slot) const;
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
  std::vector<std::vector<platform::Text*>> counts_;  // per arrow widget: its count text, or none
  std::vector<platform::RectTransform*> boxes_;
  std::vector<platform::RectTransform*> used_;         // this frame's shown widgets, kept for its storage
  std::vector<platform::RectTransform*> shownSorted_;  // the same by address, for lookups
  bool warnedLook_ = false;
};

}  // namespace emberfrost
