#pragma once
// UiDrawer: draws the interface model (src/platform/ui) with ImGui draw lists, between
// UiRenderer::BeginFrame and EndFrame.
//
// Texts placed in the 3D scene are kept whole inside the window and make way for one another when
// their characters crowd (see LabelFit.h), and out of the widgets marked to keep them out.
//
// Order: the texts placed in the 3D scene first (under the HUD), then every active canvas in
// sorting order, each depth first (parents under children, later siblings on top), then the open
// list of a drop-down over everything, then the ring of the keyboard and controller focus. Scale and rotation of a widget's transform apply to what it
// draws (a pulsing button, a spinner), except the horizontal and vertical fills of icons, which
// are clipped upright. A disabled graphic is not drawn; a control that takes no taps (disabled or
// not interactable) is drawn greyed and its children faded.
#include "platform/render/LabelFit.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <unordered_map>
#include <vector>

struct ImDrawList;

namespace platform {

class Button;
class Canvas;
class Dropdown;
class DynamicJoystick;
class Engine;
class InputField;
class Panel;
class PictureTextures;
class Text;
class Toggle;
class UiImage;
class UiRenderer;
class UiSystem;
class Widget;
class WorldText;
struct TextRun;
enum class FontWeight;

class UiDrawer {
 public:
  explicit UiDrawer(const UiRenderer& renderer);

  // Bands along the window's edges, in canvas units >= 0, that the interface covers for good (a top
  // bar, a banner): texts placed in the scene are kept out of them as they are kept inside the window.
  struct Insets {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  };
  Insets sceneTextInsets;

  // Where images showing a model picture get its texture; without one they show the sprite's shape.
  PictureTextures* pictures = nullptr;

  // World texts projected through viewProjection, then every canvas of the engine.
  void Draw(Engine& engine, const glm::mat4& viewProjection, ImDrawList* list);
  void DrawCanvas(Canvas& canvas, ImDrawList* list);
  void DrawWorldTexts(Engine& engine, const glm::mat4& viewProjection, ImDrawList* list);

  // The texts of the shown canvases (and of the scene) that do not show whole: wider or taller than their
  // box after shrinking to fit where they may, reaching past the picture's edge, or holding characters the
  // fonts lack. `object` is the text's path of object names ("Screens/MenuPanel/Title").
  struct TextFault {
    std::string object;
    std::string text;
    std::string what;
  };
  std::vector<TextFault> TextFaults(Engine& engine);

  // Text with inline icons, in window pixels: the size it takes, and drawing it from a top-left corner.
  glm::vec2 MeasureRuns(const std::vector<TextRun>& runs, FontWeight weight, float pixelSize) const;
  void DrawRuns(ImDrawList* list, const std::vector<TextRun>& runs, FontWeight weight, float pixelSize,
                glm::vec2 topLeft, glm::vec4 colour, float alignX = 0.0f, bool icons = true) const;

 private:
  struct Frame;
  Frame FrameOf(Widget& widget, const Canvas& canvas) const;
  std::vector<KeepOutBox> KeepOutBoxes(Engine& engine);
  void DrawWidget(Widget& widget, const Canvas& canvas, ImDrawList* list);
  // One per kind of widget, called by DrawWidget.
  struct Paint;
  void DrawJoystick(DynamicJoystick* joystick, const Paint& p);
  void DrawDropdown(Dropdown* dropdown, const Paint& p);
  void DrawInputField(InputField* field, const Paint& p);
  void DrawToggle(Toggle* toggle, const Paint& p);
  void DrawButton(Button* button, const Paint& p);
  void DrawImage(UiImage* image, const Paint& p);
  bool DrawModelPicture(UiImage* image, const Paint& p, glm::vec2 boxMin, glm::vec2 boxMax, glm::vec4 colour);
  void DrawTextWidget(Text* text, const Paint& p);
  // The line height [px] a text label is drawn at in its frame (shrunk to fit where it may) and its size.
  float FittedPixels(const Text& text, const Frame& f, glm::vec2& size) const;
  void DrawPanel(Panel* panel, const Paint& p);
  void DrawOpenList(Widget& widget, const Canvas& canvas, ImDrawList* list);
  void DrawNavFocus(UiSystem& ui, ImDrawList* list);

  const UiRenderer& renderer_;
  std::vector<Widget*> widgets_;
  // Scene labels: this frame's, and how far each is shown from its own place while it makes way for
  // another (gliding there over a few frames).
  struct PlacedText {
    WorldText* text;
    FontWeight weight;
    float px;  // [px] line height
    LabelFit fit;
    glm::vec2 size;  // [px]
  };
  std::vector<PlacedText> texts_;
  std::unordered_map<const WorldText*, glm::vec2> textShift_;      // [px]
  std::unordered_map<const WorldText*, glm::vec2> textShiftNext_;  // this frame's, swapped in after
  // [0, 1] how far each label is shown: a label crowded out of a full stack fades out, and back in.
  std::unordered_map<const WorldText*, float> textShown_;
  std::unordered_map<const WorldText*, float> textShownNext_;
};

}  // namespace platform
