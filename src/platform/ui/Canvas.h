#pragma once
// Canvas: the root of an interface tree, scaled from its reference resolution to the window
// (window size from Input::ScreenSize()). Its rectangle is the whole window in canvas units, with
// the origin at the bottom-left corner. Several canvases draw in sortingOrder (higher on top) and
// the top one takes pointers first. Creating a canvas installs the engine's UiSystem.
#include "platform/runtime/Component.h"
#include "platform/ui/UiLayout.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace platform {

class RectTransform;
class Transform;
class Widget;

class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{kReferenceResolution};  // [canvas units] > 0
  int sortingOrder = 0;
  // Laid out and given the pointers while the application is paused (the ad network's own screen);
  // every other canvas waits for the game to resume.
  bool takesInputWhilePaused = false;

  RectTransform& Rect();
  CanvasScaling Scaling() const;
  float Scale() const { return Scaling().scale; }  // [window px per canvas unit]
  glm::vec2 Size() const { return Scaling().size; }
  glm::vec2 WindowSize() const;

  glm::vec2 CanvasToWindow(glm::vec2 canvasPoint) const;
  glm::vec2 WindowToCanvas(glm::vec2 windowPoint) const;
  // Viewport coordinates: 0..1 on both axes, origin bottom-left.
  glm::vec2 CanvasToViewport(glm::vec2 canvasPoint) const;

  // Syncs every active rectangle below, parents first.
  void Layout();
  // For an engine that draws nothing the frames leave the layout out: a read of a rectangle's place
  // (RectTransform::LocalToCanvas and all that goes through it: hit tests, canvas and window rectangles)
  // lays the canvas out first unless it was laid out in this frame already. A drawing engine lays out
  // every frame and this does nothing.
  void LayoutIfStale();
  // Active widgets in drawing order (depth first, parents before children, later siblings on top).
  void CollectWidgets(std::vector<Widget*>& out) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void LayoutBelow(Transform& transform, const RectTransform* rect, glm::vec2 size);
  RectTransform* rect_ = nullptr;
  uint64_t laidOutFrame_ = UINT64_MAX;  // frameCount of the last layout
};

}  // namespace platform
