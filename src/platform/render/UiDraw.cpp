#include "platform/render/UiDraw.h"

#include "platform/render/ModelPictures.h"
#include "platform/render/UiRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DynamicJoystick.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextMarkup.h"
#include "platform/ui/UiSystem.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr float kPi = glm::pi<float>();
constexpr float kIconAdvance = 1.15f;     // [line heights] room an inline icon takes
constexpr float kIconSize = 0.95f;        // [line heights] drawn size of an inline icon
constexpr float kLabelInset = 8.0f;       // [canvas units] scene labels keep this far inside the window
constexpr float kLabelGap = 2.0f;         // [canvas units] least room between two scene labels
constexpr float kLabelGlideRate = 14.0f;  // [1/s] how fast a label making way reaches its new place
constexpr int kLabelStack = 3;            // labels piled over one another at most; the rest fade out
constexpr float kLabelFadeTime = 0.25f;   // [s] for a crowded-out label to fade out (or back in)

ImVec2 V(glm::vec2 p) { return {p.x, p.y}; }

ImU32 Col(glm::vec4 c, float alpha = 1.0f) {
  c = glm::clamp(c, glm::vec4(0.0f), glm::vec4(1.0f));
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w * std::clamp(alpha, 0.0f, 1.0f)));
}

glm::vec4 Greyed(glm::vec4 c) {
  const float grey = c.x * 0.299f + c.y * 0.587f + c.z * 0.114f;
  return {glm::mix(glm::vec3(c), glm::vec3(grey), 0.75f), c.w * 0.7f};
}

glm::vec4 Darker(glm::vec4 c, float f) { return {glm::vec3(c) * f, c.w}; }

// Vertices added to a list after a mark can be turned or tinted afterwards: that is how scaled and
// rotated widgets and tinted icons are drawn with ImGui's upright primitives.
void RotateSince(ImDrawList* list, int mark, glm::vec2 centre, float angle) {
  if (std::abs(angle) < 1e-4f) return;
  const float c = std::cos(angle), s = std::sin(angle);
  for (int i = mark; i < list->VtxBuffer.Size; ++i) {
    ImVec2& p = list->VtxBuffer[i].pos;
    const float x = p.x - centre.x, y = p.y - centre.y;
    p = ImVec2(centre.x + x * c - y * s, centre.y + x * s + y * c);
  }
}

void TintSince(ImDrawList* list, int mark, glm::vec4 tint) {
  if (tint == glm::vec4(1.0f)) return;
  tint = glm::clamp(tint, glm::vec4(0.0f), glm::vec4(1.0f));
  for (int i = mark; i < list->VtxBuffer.Size; ++i) {
    ImU32& col = list->VtxBuffer[i].col;
    ImVec4 f = ImGui::ColorConvertU32ToFloat4(col);
    col = ImGui::ColorConvertFloat4ToU32(ImVec4(f.x * tint.x, f.y * tint.y, f.z * tint.z, f.w * tint.w));
  }
}

// Convex outlines, clockwise on screen (y down).
using Polygon = std::vector<glm::vec2>;

Polygon RoundedRectOutline(glm::vec2 min, glm::vec2 max, float radius) {
  radius = std::clamp(radius, 0.0f, 0.5f * std::min(max.x - min.x, max.y - min.y));
  Polygon out;
  const glm::vec2 centres[4] = {{min.x + radius, min.y + radius},
                                {max.x - radius, min.y + radius},
                                {max.x - radius, max.y - radius},
                                {min.x + radius, max.y - radius}};
  const float starts[4] = {kPi, 1.5f * kPi, 0.0f, 0.5f * kPi};
  const int steps = radius > 0.5f ? 8 : 0;
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i <= steps; ++i) {
      const float a = starts[k] + 0.5f * kPi * (steps ? static_cast<float>(i) / steps : 0.0f);
      out.push_back(centres[k] + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
  }
  return out;
}

Polygon CircleOutline(glm::vec2 centre, float radius, int segments = 48) {
  Polygon out;
  for (int i = 0; i < segments; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / segments;
    out.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
  }
  return out;
}

// Keeps the part of a convex polygon where dot(n, p) >= d.
Polygon ClipHalfPlane(const Polygon& in, glm::vec2 n, float d) {
  Polygon out;
  for (size_t i = 0; i < in.size(); ++i) {
    const glm::vec2 a = in[i], b = in[(i + 1) % in.size()];
    const float da = glm::dot(n, a) - d, db = glm::dot(n, b) - d;
    if (da >= 0.0f) out.push_back(a);
    if ((da >= 0.0f) != (db >= 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

void FillPolygon(ImDrawList* list, const Polygon& poly, ImU32 col) {
  if (poly.size() < 3) return;
  std::vector<ImVec2> points;
  points.reserve(poly.size());
  for (const glm::vec2& p : poly) points.push_back(V(p));
  list->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), col);
}

// Direction at an angle measured clockwise from straight up, on screen.
glm::vec2 ClockDirection(float angle) { return {std::sin(angle), -std::cos(angle)}; }

// Fills the part of a convex shape swept from `from` to `to` (radians, clockwise from the top
// when clockwise) around centre, in pieces of at most a quarter turn so that each stays convex.
void FillSector(ImDrawList* list, const Polygon& shape, glm::vec2 centre, float from, float to, bool clockwise,
                ImU32 col) {
  if (to - from >= 2.0f * kPi - 1e-4f) {
    FillPolygon(list, shape, col);
    return;
  }
  Polygon local;
  for (const glm::vec2& p : shape) local.push_back(p - centre);
  // Each piece gets an anti-aliased edge, which would leave faint seams where pieces meet: the
  // pieces are laid down once without it first, so the seams are backed by solid colour (only for
  // opaque colours: a see-through one would come out twice as dark).
  const ImDrawListFlags flags = list->Flags;
  const bool opaque = ((col >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF;
  for (int pass = opaque ? 0 : 1; pass < 2; ++pass) {
    if (pass == 0)
      list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    else
      list->Flags = flags;
    for (float a0 = from; a0 < to - 1e-5f; a0 += 0.5f * kPi) {
      const float a1 = std::min(to, a0 + 0.5f * kPi);
      float s0 = a0, s1 = a1;
      if (!clockwise) {  // mirrored: sweep to the left of the top
        s0 = -a1;
        s1 = -a0;
      }
      const glm::vec2 d0 = ClockDirection(s0), d1 = ClockDirection(s1);
      // Clockwise of d0: cross(d0, p) >= 0; counter-clockwise of d1: cross(p, d1) >= 0 (y down).
      Polygon piece = ClipHalfPlane(local, {-d0.y, d0.x}, 0.0f);
      piece = ClipHalfPlane(piece, {d1.y, -d1.x}, 0.0f);
      if (piece.size() < 3) continue;
      piece.push_back(glm::vec2(0.0f));  // the centre closes the wedge
      // Re-order around the centre so the fan stays clockwise.
      std::sort(piece.begin(), piece.end(), [](glm::vec2 a, glm::vec2 b) {
        auto key = [](glm::vec2 p) {
          if (glm::dot(p, p) < 1e-8f) return -1.0f;
          float t = std::atan2(p.x, -p.y);
          return t < 0.0f ? t + 2.0f * kPi : t;
        };
        return key(a) < key(b);
      });
      for (glm::vec2& p : piece) p += centre;
      FillPolygon(list, piece, col);
    }
  }
  list->Flags = flags;
}

// Fill of a shape by its image settings (polygon in window pixels, box for linear fills).
void FillShape(ImDrawList* list, const Polygon& shape, glm::vec2 min, glm::vec2 max, const UiImage& image, ImU32 col) {
  if (image.type != ImageType::Filled) {
    FillPolygon(list, shape, col);
    return;
  }
  const float f = image.FillAmount();
  if (f <= 0.0f) return;
  switch (image.fillMethod) {
    case FillMethod::Horizontal:
      FillPolygon(list, ClipHalfPlane(shape, {-1, 0}, -(min.x + (max.x - min.x) * f)), col);
      break;
    case FillMethod::Vertical:  // from the bottom up
      FillPolygon(list, ClipHalfPlane(shape, {0, 1}, max.y - (max.y - min.y) * f), col);
      break;
    case FillMethod::Radial360:
      FillSector(list, shape, (min + max) * 0.5f, 0.0f, f * 2.0f * kPi, image.fillClockwise, col);
      break;
  }
}

FontWeight Weight(bool bold) { return bold ? FontWeight::Bold : FontWeight::Regular; }

// Splits runs into lines at the line breaks.
std::vector<std::vector<TextRun>> Lines(const std::vector<TextRun>& runs) {
  std::vector<std::vector<TextRun>> lines(1);
  for (const TextRun& run : runs) {
    if (run.kind == TextRun::Kind::LineBreak)
      lines.emplace_back();
    else
      lines.back().push_back(run);
  }
  return lines;
}

bool Dimmed(Widget& widget) {
  // A control made unavailable (not interactable) fades what sits on it. One whose component is only
  // switched off for a moment (a menu's first tenth of a second) keeps its look, so it does not flash grey.
  for (Transform* t = widget.GetTransform().Parent(); t; t = t->Parent()) {
    if (auto* s = t->Object().GetComponent<Selectable>(); s && !s->interactable) return true;
    if (t->Object().GetComponent<Canvas>()) break;
  }
  return false;
}

}  // namespace

// A widget's box on screen before its rotation: centre and size in window pixels, the rotation
// about the centre (radians, clockwise on screen) and window pixels per canvas unit of its own.
struct UiDrawer::Frame {
  glm::vec2 centre{0.0f};
  glm::vec2 size{0.0f};
  float angle = 0.0f;
  float unit = 1.0f;
  glm::vec2 Min() const { return centre - size * 0.5f; }
  glm::vec2 Max() const { return centre + size * 0.5f; }
};

UiDrawer::UiDrawer(const UiRenderer& renderer) : renderer_(renderer) {}

UiDrawer::Frame UiDrawer::FrameOf(Widget& widget, const Canvas& canvas) const {
  RectTransform& rect = widget.Rect();
  const glm::mat4 m = rect.LocalToCanvas();
  const UiRect local = rect.LocalRect();
  const glm::vec2 centre(m * glm::vec4(local.Centre(), 0.0f, 1.0f));
  const glm::vec2 axisX(m[0]), axisY(m[1]);
  const float scale = canvas.Scale();
  Frame f;
  f.centre = canvas.CanvasToWindow(centre);
  f.size = local.Size() * glm::vec2(glm::length(axisX), glm::length(axisY)) * scale;
  f.angle = -std::atan2(axisX.y, axisX.x);  // canvas y is up, the window's down
  f.unit = scale * std::max(glm::length(axisY), 1e-6f);
  return f;
}

// ---------------------------------------------------------------------------------------------
// Text

glm::vec2 UiDrawer::MeasureRuns(const std::vector<TextRun>& runs, FontWeight weight, float px) const {
  glm::vec2 size(0.0f);
  const auto lines = Lines(runs);
  for (const auto& line : lines) {
    float width = 0.0f;
    for (const TextRun& run : line)
      width += run.kind == TextRun::Kind::Icon ? px * kIconAdvance : renderer_.MeasureText(weight, px, run.text).x;
    size.x = std::max(size.x, width);
  }
  size.y = px * static_cast<float>(lines.size());
  return size;
}

void UiDrawer::DrawRuns(ImDrawList* list, const std::vector<TextRun>& runs, FontWeight weight, float px,
                        glm::vec2 topLeft, glm::vec4 colour, float alignX, bool icons) const {
  const glm::vec2 block = MeasureRuns(runs, weight, px);
  float y = topLeft.y;
  for (const auto& line : Lines(runs)) {
    const float width = MeasureRuns(line, weight, px).x;
    float x = topLeft.x + (block.x - width) * alignX;
    for (const TextRun& run : line) {
      if (run.kind == TextRun::Kind::Icon) {
        // Icons keep their own colours; only the text's opacity applies.
        if (icons) DrawIcon(list, run.icon, {x + px * kIconAdvance * 0.5f, y + px * 0.5f}, px * kIconSize, colour.w);
        x += px * kIconAdvance;
      } else {
        renderer_.DrawText(list, weight, px, {x, y}, colour, run.text);
        x += renderer_.MeasureText(weight, px, run.text).x;
      }
    }
    y += px;
  }
}

// ---------------------------------------------------------------------------------------------
// Frame of drawing

void UiDrawer::Draw(Engine& engine, const glm::mat4& viewProjection, ImDrawList* list) {
  if (!list) return;
  DrawWorldTexts(engine, viewProjection, list);
  UiSystem* ui = engine.GetService<UiSystem>();
  if (!ui) return;
  for (Canvas* canvas : ui->Canvases())
    if (canvas->IsActiveAndEnabled()) DrawCanvas(*canvas, list);
  DrawNavFocus(*ui, list);
}

// The keyboard and controller focus: a bright double ring just outside the focused widget.
void UiDrawer::DrawNavFocus(UiSystem& ui, ImDrawList* list) {
  Selectable* focus = ui.NavFocus();
  Canvas* canvas = focus ? focus->GetCanvas() : nullptr;
  if (!canvas) return;
  const Frame f = FrameOf(*focus, *canvas);
  const float pad = 10.0f * f.unit;
  const glm::vec2 min = f.Min() - glm::vec2(pad), max = f.Max() + glm::vec2(pad);
  const float rounding = std::min(36.0f * f.unit, 0.5f * std::min(max.x - min.x, max.y - min.y));
  list->AddRect(V(min), V(max), Col({0.05f, 0.07f, 0.15f, 0.9f}), rounding, 0, std::max(2.0f, 12.0f * f.unit));
  list->AddRect(V(min), V(max), Col({1.0f, 0.92f, 0.35f, 1.0f}), rounding, 0, std::max(1.5f, 6.0f * f.unit));
}

void UiDrawer::DrawCanvas(Canvas& canvas, ImDrawList* list) {
  if (!list) return;
  canvas.Layout();
  widgets_.clear();
  canvas.CollectWidgets(widgets_);
  // Drawing only reads the tree, and only DrawCanvas fills widgets_: it is walked in place.
  for (Widget* widget : widgets_) DrawWidget(*widget, canvas, list);
  for (Widget* widget : widgets_)
    if (auto* dropdown = dynamic_cast<Dropdown*>(widget); dropdown && dropdown->IsExpanded())
      DrawOpenList(*dropdown, canvas, list);
}

// The shown widgets that scene texts keep out of, in window pixels; a text's box is the words it shows.
std::vector<KeepOutBox> UiDrawer::KeepOutBoxes(Engine& engine) {
  std::vector<KeepOutBox> boxes;
  UiSystem* ui = engine.GetService<UiSystem>();
  if (!ui) return boxes;
  for (Canvas* canvas : ui->Canvases()) {
    if (!canvas->IsActiveAndEnabled()) continue;
    canvas->Layout();
    widgets_.clear();
    canvas->CollectWidgets(widgets_);
    for (Widget* widget : widgets_) {
      if (!widget->keepsSceneTextsOut || !widget->IsActiveAndEnabled()) continue;
      const Frame f = FrameOf(*widget, *canvas);
      glm::vec2 size = f.size;
      if (auto* text = dynamic_cast<Text*>(widget)) {
        const glm::vec2 words = MeasureRuns(text->Runs(), Weight(text->bold), text->fontSize * f.unit);
        size = glm::min(size, words);
      }
      boxes.push_back({f.centre - size * 0.5f, f.centre + size * 0.5f});
    }
  }
  return boxes;
}

void UiDrawer::DrawWorldTexts(Engine& engine, const glm::mat4& viewProjection, ImDrawList* list) {
  if (!list) return;
  const glm::vec2 window = engine.GetInput().ScreenSize();
  const float scale = ComputeCanvasScaling(window).scale;
  const glm::vec2 inset(kLabelInset * scale);
  const Insets& bands = sceneTextInsets;
  const glm::vec2 areaMin = inset + glm::max(glm::vec2(bands.left, bands.top), glm::vec2(0.0f)) * scale;
  const glm::vec2 areaMax =
      glm::max(window - inset - glm::max(glm::vec2(bands.right, bands.bottom), glm::vec2(0.0f)) * scale, areaMin);
  texts_.clear();
  for (WorldText* text : engine.FindObjectsOfType<WorldText>()) {
    if (!text->IsActiveAndEnabled() || text->Runs().empty()) continue;
    const auto at = ProjectToWindow(viewProjection, text->AnchorPoint(), window);
    if (!at) continue;
    const float px = text->fontSize * scale;
    const FontWeight weight = Weight(text->bold);
    const glm::vec2 size = MeasureRuns(text->Runs(), weight, px);
    // Kept whole inside the window (a few pixels off its edge) and out of the covered bands; gone once
    // the anchor is two lines out.
    const LabelFit fit = FitLabel(*at, size, areaMin, areaMax, 2.0f * size.y);
    if (fit.alpha <= 0.0f) continue;
    texts_.push_back({text, weight, px, fit, size});
  }

  // Crowded labels make way for one another; the player's (the outlined one) keeps its place.
  std::vector<SceneLabel> labels;
  labels.reserve(texts_.size());
  for (const PlacedText& t : texts_) {
    const UiMaterial* material = t.text->material.get();
    const auto was = textShift_.find(t.text);
    const auto shown = textShown_.find(t.text);
    const bool madeWay = (was != textShift_.end() && glm::length(was->second) > 0.5f) ||
                         (shown != textShown_.end() && shown->second < 1.0f);
    labels.push_back({t.fit.topLeft, t.size, material && material->look == MaterialLook::Outline ? 1 : 0, madeWay});
  }
  const std::vector<KeepOutBox> keepOut = KeepOutBoxes(engine);
  std::vector<bool> crowded;
  const std::vector<glm::vec2> separated =
      SeparateLabels(labels, areaMin, areaMax, kLabelGap * scale, keepOut, kLabelStack, &crowded);
  const float deltaTime = engine.GetTime().unscaledDeltaTime;
  std::unordered_map<const WorldText*, glm::vec2>& shifts = textShiftNext_;
  shifts.clear();
  textShownNext_.clear();
  for (size_t i = 0; i < texts_.size(); ++i) {
    const glm::vec2 target = separated[i] - texts_[i].fit.topLeft;
    const auto was = textShift_.find(texts_[i].text);
    const auto wasShown = textShown_.find(texts_[i].text);
    // A label that just appeared starts where it belongs (or hidden, when crowded out); one already shown
    // glides there, and a crowded-out one fades where it was.
    glm::vec2 shift = target;
    if (was != textShift_.end())
      shift = crowded[i] ? was->second
                         : GlideLabelShift(was->second, target, texts_[i].fit.topLeft, texts_[i].size, kLabelGlideRate,
                                           deltaTime, keepOut);
    const float wanted = crowded[i] ? 0.0f : 1.0f;
    const float step = deltaTime / kLabelFadeTime;
    float shownPart = wanted;
    if (wasShown != textShown_.end())
      shownPart = wanted > wasShown->second ? std::min(wanted, wasShown->second + step)
                                            : std::max(wanted, wasShown->second - step);
    shifts[texts_[i].text] = shift;
    textShownNext_[texts_[i].text] = shownPart;
    texts_[i].fit.topLeft += shift;
    texts_[i].fit.alpha *= shownPart;
  }
  std::swap(textShift_, textShiftNext_);
  std::swap(textShown_, textShownNext_);

  for (const PlacedText& t : texts_) {
    if (t.fit.alpha <= 0.0f) continue;
    WorldText* text = t.text;
    const glm::vec2 topLeft = t.fit.topLeft;
    const UiMaterial* material = text->material.get();
    glm::vec4 colour = text->colour * (material ? material->tint : glm::vec4(1.0f));
    colour.w *= t.fit.alpha;
    // Labels over the arena always get a soft dark edge so they read over any floor.
    const glm::vec4 edge =
        material && material->look == MaterialLook::Outline ? material->outlineColour : glm::vec4(0, 0, 0, 0.55f);
    const float width = std::clamp((material ? material->outlineWidth : 2.0f) * scale, 1.0f, 5.0f);
    for (int k = 0; k < 8; ++k) {
      const float a = kPi * 0.25f * static_cast<float>(k);
      DrawRuns(list, text->Runs(), t.weight, t.px, topLeft + width * glm::vec2(std::cos(a), std::sin(a)),
               {glm::vec3(edge), edge.w * colour.w}, 0.5f, false);
    }
    DrawRuns(list, text->Runs(), t.weight, t.px, topLeft, colour, 0.5f);
  }
}

// ---------------------------------------------------------------------------------------------
// Widgets

// What every widget's drawing starts from: its frame in window pixels, the fade of a control's children,
// the draw list's size before it (rotation applies from there) and its corners.
struct UiDrawer::Paint {
  const Canvas& canvas;
  ImDrawList* list;
  Frame frame;
  float fade;
  int mark;
  glm::vec2 min, max;
};

void UiDrawer::DrawWidget(Widget& widget, const Canvas& canvas, ImDrawList* list) {
  const Frame f = FrameOf(widget, canvas);
  if (f.size.x <= 0.5f && f.size.y <= 0.5f && !dynamic_cast<DynamicJoystick*>(&widget)) return;
  const Paint p{canvas, list, f, Dimmed(widget) ? 0.55f : 1.0f, list->VtxBuffer.Size, f.Min(), f.Max()};
  // Controls first, greyed when they take no taps; then graphics, which are not drawn when disabled. A
  // type is asked for before any type it derives from.
  if (auto* joystick = dynamic_cast<DynamicJoystick*>(&widget)) {
    DrawJoystick(joystick, p);
    return;
  }
  if (auto* dropdown = dynamic_cast<Dropdown*>(&widget)) {
    DrawDropdown(dropdown, p);
    return;
  }
  if (auto* field = dynamic_cast<InputField*>(&widget)) {
    DrawInputField(field, p);
    return;
  }
  if (auto* toggle = dynamic_cast<Toggle*>(&widget)) {
    DrawToggle(toggle, p);
    return;
  }
  if (auto* button = dynamic_cast<Button*>(&widget)) {
    DrawButton(button, p);
    return;
  }

  if (!widget.IsEnabled()) return;  // graphics below: a disabled one is not drawn

  if (auto* image = dynamic_cast<UiImage*>(&widget)) {
    DrawImage(image, p);
    return;
  }
  if (auto* text = dynamic_cast<Text*>(&widget)) {
    DrawTextWidget(text, p);
    return;
  }
  if (auto* panel = dynamic_cast<Panel*>(&widget)) {
    DrawPanel(panel, p);
  }
}

void UiDrawer::DrawJoystick(DynamicJoystick* joystick, const Paint& p) {
  const Canvas& canvas = p.canvas;
  ImDrawList* list = p.list;
  if (!joystick->IsShown()) return;
  const glm::vec2 base = canvas.CanvasToWindow(joystick->BasePosition());
  const glm::vec2 knob = canvas.CanvasToWindow(joystick->KnobPosition());
  const float r = joystick->radius * canvas.Scale();
  const glm::vec4 c = joystick->colour;
  // Segment counts of 0: ImGui picks as many as keep each circle within a third of a pixel of round.
  list->AddCircleFilled(V(base), r, Col({0.05f, 0.07f, 0.12f, 0.28f * c.w}), 0);
  list->AddCircle(V(base), r, Col(c, 0.9f), 0, std::max(2.0f, r * 0.06f));
  list->AddCircleFilled(V(knob + glm::vec2(0, r * 0.05f)), r * 0.42f, Col({0, 0, 0, 0.25f}), 0);
  list->AddCircleFilled(V(knob), r * 0.42f, Col(joystick->knobColour), 0);
  list->AddCircle(V(knob), r * 0.42f, Col({1, 1, 1, 0.9f}), 0, std::max(1.5f, r * 0.03f));
}

void UiDrawer::DrawDropdown(Dropdown* dropdown, const Paint& p) {
  const Frame& f = p.frame;
  const float fade = p.fade;
  const int mark = p.mark;
  const glm::vec2 min = p.min;
  const glm::vec2 max = p.max;
  ImDrawList* list = p.list;
  const bool live = dropdown->AcceptsPointer();
  const glm::vec4 plate =
      live ? (dropdown->IsPressed() ? Darker(dropdown->colour, 0.9f) : dropdown->colour) : Greyed(dropdown->colour);
  const float rounding = std::min(16.0f * f.unit, f.size.y * 0.5f);
  list->AddRectFilled(V(min), V(max), Col(plate, fade), rounding);
  list->AddRect(V(min), V(max), Col({0.35f, 0.40f, 0.52f, 0.9f}, fade), rounding, 0, std::max(1.0f, 3.0f * f.unit));
  const float px = dropdown->fontSize * f.unit;
  const float pad = 24.0f * f.unit;
  const auto runs = ParseMarkup(dropdown->CaptionText());
  const glm::vec2 size = MeasureRuns(runs, FontWeight::Regular, px);
  list->PushClipRect(V(min), V({max.x - f.size.y * 0.8f, max.y}), true);
  DrawRuns(list, runs, FontWeight::Regular, px, {min.x + pad, f.centre.y - size.y * 0.5f},
           dropdown->textColour * glm::vec4(1, 1, 1, fade));
  list->PopClipRect();
  // Chevron: down when closed, up when open.
  const float s = f.size.y * 0.16f;
  const glm::vec2 c{max.x - f.size.y * 0.45f, f.centre.y};
  const float dir = dropdown->IsExpanded() ? -1.0f : 1.0f;
  list->AddTriangleFilled(V(c + glm::vec2(-s, -s * 0.5f * dir)), V(c + glm::vec2(s, -s * 0.5f * dir)),
                          V(c + glm::vec2(0, s * 0.6f * dir)), Col(dropdown->textColour, fade));
  RotateSince(list, mark, f.centre, f.angle);
}

void UiDrawer::DrawInputField(InputField* field, const Paint& p) {
  const Frame& f = p.frame;
  const float fade = p.fade;
  const glm::vec2 min = p.min;
  const glm::vec2 max = p.max;
  ImDrawList* list = p.list;
  const bool live = field->AcceptsPointer();
  const float rounding = std::min(14.0f * f.unit, f.size.y * 0.5f);
  list->AddRectFilled(V(min), V(max), Col(live ? field->colour : Greyed(field->colour), fade), rounding);
  const glm::vec4 border =
      field->IsFocused() ? glm::vec4(0.20f, 0.55f, 1.0f, 1.0f) : glm::vec4(0.55f, 0.60f, 0.70f, 1.0f);
  list->AddRect(V(min), V(max), Col(border, fade), rounding, 0,
                std::max(1.0f, (field->IsFocused() ? 5.0f : 3.0f) * f.unit));
  const float px = field->fontSize * f.unit;
  const float pad = 20.0f * f.unit;
  const bool empty = field->GetText().empty();
  const std::string& shown = empty ? field->placeholder : field->GetText();
  const glm::vec4 colour = empty ? glm::vec4(0.55f, 0.58f, 0.65f, 1.0f) : field->textColour;
  const glm::vec2 size = renderer_.MeasureText(FontWeight::Regular, px, shown.empty() ? std::string_view("0") : shown);
  const glm::vec2 textAt{min.x + pad, f.centre.y - size.y * 0.5f};
  list->PushClipRect(V(min + glm::vec2(pad * 0.5f, 0)), V(max - glm::vec2(pad * 0.5f, 0)), true);
  if (!shown.empty())
    renderer_.DrawText(list, FontWeight::Regular, px, textAt, colour * glm::vec4(1, 1, 1, fade), shown);
  if (field->IsFocused() && std::fmod(ImGui::GetTime(), 1.0) < 0.6) {
    const float x =
        textAt.x + (empty ? 0.0f : renderer_.MeasureText(FontWeight::Regular, px, field->GetText()).x) + 2.0f;
    list->AddLine({x, textAt.y}, {x, textAt.y + size.y}, Col(field->textColour), std::max(1.5f, 3.0f * f.unit));
  }
  list->PopClipRect();
}

void UiDrawer::DrawToggle(Toggle* toggle, const Paint& p) {
  const Frame& f = p.frame;
  const float fade = p.fade;
  const int mark = p.mark;
  ImDrawList* list = p.list;
  const bool live = toggle->AcceptsPointer();
  glm::vec4 track = toggle->IsOn() ? toggle->colour : toggle->offColour;
  if (!live) track = Greyed(track);
  // A pill as tall as the rectangle allows for its width, knob on the on or off side.
  const float h = std::min(f.size.y, f.size.x * 0.55f);
  const float w = std::min(f.size.x, h * 1.8f);
  const glm::vec2 tMin = f.centre - glm::vec2(w, h) * 0.5f, tMax = f.centre + glm::vec2(w, h) * 0.5f;
  list->AddRectFilled(V(tMin), V(tMax), Col(track, fade), h * 0.5f);
  const float r = h * 0.5f - std::max(2.0f, h * 0.08f);
  const float x = toggle->IsOn() ? tMax.x - h * 0.5f : tMin.x + h * 0.5f;
  list->AddCircleFilled({x, f.centre.y + r * 0.08f}, r, Col({0, 0, 0, 0.2f}, fade), 0);
  list->AddCircleFilled({x, f.centre.y}, r,
                        Col(toggle->IsPressed() ? glm::vec4(0.9f, 0.9f, 0.9f, 1) : glm::vec4(1.0f), fade), 0);
  RotateSince(list, mark, f.centre, f.angle);
}

void UiDrawer::DrawButton(Button* button, const Paint& p) {
  const Frame& f = p.frame;
  const float fade = p.fade;
  const int mark = p.mark;
  ImDrawList* list = p.list;
  if (button->colour.w <= 0.0f) return;
  const bool pressed = button->AcceptsPointer() && button->IsPressed();
  glm::vec4 plate = button->interactable ? button->colour : Greyed(button->colour);
  if (pressed) plate = Darker(plate, 0.82f);
  const glm::vec2 half = f.size * (pressed ? 0.48f : 0.5f);
  const float rounding = std::min(button->cornerRadius * f.unit, std::min(half.x, half.y));
  const float lip = pressed ? 2.0f * f.unit : 8.0f * f.unit;
  // A darker lip under the plate gives the button its thickness.
  list->AddRectFilled(V(f.centre - half + glm::vec2(0, lip)), V(f.centre + half + glm::vec2(0, lip)),
                      Col(Darker(plate, 0.65f), fade), rounding);
  list->AddRectFilled(V(f.centre - half), V(f.centre + half), Col(plate, fade), rounding);
  list->AddRectFilled(V(f.centre - half + glm::vec2(rounding * 0.5f, half.y * 0.12f)),
                      V(glm::vec2(f.centre.x + half.x - rounding * 0.5f, f.centre.y - half.y * 0.1f)),
                      Col({1, 1, 1, 0.10f}, fade), rounding * 0.8f);
  RotateSince(list, mark, f.centre, f.angle);
}

void UiDrawer::DrawImage(UiImage* image, const Paint& p) {
  const Frame& f = p.frame;
  const float fade = p.fade;
  const int mark = p.mark;
  const glm::vec2 min = p.min;
  const glm::vec2 max = p.max;
  const Canvas& canvas = p.canvas;
  ImDrawList* list = p.list;
  const UiMaterial* material = image->material.get();
  glm::vec4 colour = image->colour * (material ? material->tint : glm::vec4(1.0f));
  colour.w *= fade;
  if (material && material->look == MaterialLook::Spotlight) {
    // Dark cover with a clear circle: a ring whose outer edge lies beyond the rectangle.
    const glm::vec2 viewport = material->GetVector("_Center", glm::vec4(0.5f));
    const glm::vec2 centre = canvas.CanvasToWindow(viewport * canvas.Size());
    // The radius is a share of the cover's shorter side (a portrait screen's width, a landscape one's height).
    const float radius =
        std::max(1.0f, material->GetVector("_Radius", glm::vec4(0.15f)).x * std::min(f.size.x, f.size.y));
    const float reach = glm::length(f.size) + glm::length(f.centre - centre);
    list->PushClipRect(V(min), V(max), true);
    list->AddCircle(V(centre), radius + reach * 0.5f, Col(colour), 96, reach);
    list->PopClipRect();
    return;
  }
  glm::vec2 boxMin = min, boxMax = max;
  if (image->preserveAspect && (image->sprite.IsIcon() || image->sprite.shape != SpriteShape::RoundedRect)) {
    const float side = std::min(f.size.x, f.size.y);
    boxMin = f.centre - glm::vec2(side * 0.5f);
    boxMax = f.centre + glm::vec2(side * 0.5f);
  }
  const glm::vec2 boxSize = boxMax - boxMin;
  if (material && material->look == MaterialLook::Glow) {
    for (int k = 3; k >= 1; --k) {
      const float grow = material->outlineWidth * f.unit * static_cast<float>(k) * 1.5f;
      list->AddRectFilled(V(boxMin - grow), V(boxMax + grow), Col(material->outlineColour, 0.18f * fade),
                          image->cornerRadius * f.unit + grow);
    }
  }
  const Sprite& sprite = image->sprite;
  if (sprite.IsModel() && pictures && DrawModelPicture(image, p, boxMin, boxMax, colour)) return;
  if (sprite.IsIcon()) {
    const float side = std::min(boxSize.x, boxSize.y);
    const bool linear = image->type == ImageType::Filled && image->fillMethod != FillMethod::Radial360;
    if (linear) {
      const float amount = image->FillAmount();
      glm::vec2 clipMin = boxMin, clipMax = boxMax;
      if (image->fillMethod == FillMethod::Horizontal)
        clipMax.x = boxMin.x + boxSize.x * amount;
      else
        clipMin.y = boxMax.y - boxSize.y * amount;
      list->PushClipRect(V(clipMin), V(clipMax), true);
    }
    const int iconMark = list->VtxBuffer.Size;
    DrawIcon(list, sprite.icon, f.centre, side, colour.w);
    TintSince(list, iconMark, {glm::vec3(colour), 1.0f});
    if (linear) list->PopClipRect();
    if (image->type == ImageType::Filled && image->fillMethod == FillMethod::Radial360 && image->FillAmount() < 1.0f) {
      // The part not yet filled is shaded over the icon, like a cool-down.
      const float amount = image->FillAmount();
      FillSector(list, CircleOutline(f.centre, side * 0.55f), f.centre, amount * 2.0f * kPi, 2.0f * kPi,
                 image->fillClockwise, Col({0.02f, 0.03f, 0.06f, 0.6f}, colour.w));
    }
  } else {
    const glm::vec4 fill = (sprite.IsEmpty() ? glm::vec4(1.0f) : SwatchColour(sprite)) * colour;
    const ImU32 col = Col(fill);
    const glm::vec2 c = (boxMin + boxMax) * 0.5f;
    const float r = std::min(boxSize.x, boxSize.y) * 0.5f;
    switch (sprite.shape) {
      case SpriteShape::RoundedRect:
        FillShape(list, RoundedRectOutline(boxMin, boxMax, image->cornerRadius * f.unit), boxMin, boxMax, *image, col);
        break;
      case SpriteShape::Circle: FillShape(list, CircleOutline(c, r), boxMin, boxMax, *image, col); break;
      case SpriteShape::Ring:
      case SpriteShape::Arc: {
        const float thickness = std::max(2.0f, r * 0.22f);
        float sweep = sprite.shape == SpriteShape::Arc ? 1.5f * kPi : 2.0f * kPi;
        if (image->type == ImageType::Filled) sweep *= image->FillAmount();
        if (sprite.shape == SpriteShape::Ring)
          list->AddCircle(V(c), r - thickness * 0.5f, Col(fill, 0.25f), 0, thickness);
        if (sweep > 1e-3f) {
          const float start = -0.5f * kPi;  // from the top
          const float a0 = image->fillClockwise ? start : start - sweep;
          // Evenly spaced points: the automatic count ends a part sweep with a sliver of a segment, whose
          // thick joint shows as a spike at the arc's end.
          const int segments = std::max(4, static_cast<int>(std::ceil(sweep / (2.0f * kPi) * 96.0f)));
          list->PathArcTo(V(c), r - thickness * 0.5f, a0, a0 + sweep, segments);
          list->PathStroke(col, 0, thickness);
          if (sprite.shape == SpriteShape::Arc) {  // a rounded head on the leading end
            const float head = image->fillClockwise ? a0 + sweep : a0;
            list->AddCircleFilled(V(c + (r - thickness * 0.5f) * glm::vec2(std::cos(head), std::sin(head))),
                                  thickness * 0.5f, col, 16);
          }
        }
        break;
      }
    }
  }
  if (material && material->look == MaterialLook::Outline) {
    list->AddRect(V(boxMin), V(boxMax), Col(material->outlineColour, colour.w), image->cornerRadius * f.unit, 0,
                  std::max(1.0f, material->outlineWidth * f.unit));
  }
  RotateSince(list, mark, f.centre, f.angle);
}

// A model picture fills the largest square of the box; a linear fill shows the part from the bottom (vertical)
// or the left (horizontal) edge. False when the picture has no texture (it then shows as its shape).
bool UiDrawer::DrawModelPicture(UiImage* image, const Paint& p, glm::vec2 boxMin, glm::vec2 boxMax, glm::vec4 colour) {
  const Frame& f = p.frame;
  const float side = std::min(boxMax.x - boxMin.x, boxMax.y - boxMin.y);
  const std::uintptr_t texture = pictures->Texture(*image->sprite.model, side);
  if (texture == 0) return false;
  glm::vec2 low = f.centre - glm::vec2(side * 0.5f), high = f.centre + glm::vec2(side * 0.5f);
  glm::vec2 uvLow(0.0f), uvHigh(1.0f);
  if (image->type == ImageType::Filled) {
    const float amount = image->FillAmount();
    if (image->fillMethod == FillMethod::Vertical) {
      low.y = high.y - side * amount;
      uvLow.y = 1.0f - amount;
    } else if (image->fillMethod == FillMethod::Horizontal) {
      high.x = low.x + side * amount;
      uvHigh.x = amount;
    }
  }
  if (high.x > low.x && high.y > low.y) renderer_.DrawImage(p.list, texture, low, high, colour, uvLow, uvHigh);
  RotateSince(p.list, p.mark, f.centre, f.angle);
  return true;
}

void UiDrawer::DrawTextWidget(Text* text, const Paint& p) {
  const Frame& f = p.frame;
  const float fade = p.fade;
  const int mark = p.mark;
  const glm::vec2 min = p.min;
  ImDrawList* list = p.list;
  if (text->Runs().empty()) return;
  const FontWeight weight = Weight(text->bold);
  glm::vec2 size;
  const float px = FittedPixels(*text, f, size);
  const float ax = text->horizontal == HorizontalAlign::Left     ? 0.0f
                   : text->horizontal == HorizontalAlign::Centre ? 0.5f
                                                                 : 1.0f;
  const float ay = text->vertical == VerticalAlign::Top ? 0.0f : text->vertical == VerticalAlign::Middle ? 0.5f : 1.0f;
  const glm::vec2 topLeft{min.x + (f.size.x - size.x) * ax, min.y + (f.size.y - size.y) * ay};
  const UiMaterial* material = text->material.get();
  glm::vec4 colour = text->colour * (material ? material->tint : glm::vec4(1.0f));
  colour.w *= fade;
  if (material && (material->look == MaterialLook::Outline || material->look == MaterialLook::Glow)) {
    const float width = std::clamp(material->outlineWidth * f.unit, 1.0f, 8.0f);
    const glm::vec4 edge{glm::vec3(material->outlineColour), material->outlineColour.w * colour.w};
    for (int k = 0; k < 8; ++k) {
      const float a = kPi * 0.25f * static_cast<float>(k);
      DrawRuns(list, text->Runs(), weight, px, topLeft + width * glm::vec2(std::cos(a), std::sin(a)), edge, ax, false);
    }
  }
  DrawRuns(list, text->Runs(), weight, px, topLeft, colour, ax);
  RotateSince(list, mark, f.centre, f.angle);
}

float UiDrawer::FittedPixels(const Text& text, const Frame& f, glm::vec2& size) const {
  const FontWeight weight = Weight(text.bold);
  float px = text.fontSize * f.unit;
  size = MeasureRuns(text.Runs(), weight, px);
  if (text.autoSize && size.x > f.size.x && size.x > 0.0f) {
    px *= std::max(0.5f, f.size.x / size.x);
    size = MeasureRuns(text.Runs(), weight, px);
  }
  return px;
}

namespace {
std::string ObjectPath(const GameObject& object) {
  std::string path = object.Name();
  for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent()) path = t->Object().Name() + "/" + path;
  return path;
}

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}
}  // namespace

std::vector<UiDrawer::TextFault> UiDrawer::TextFaults(Engine& engine) {
  std::vector<TextFault> faults;
  const auto describe = [](glm::vec2 v) {
    return std::to_string(static_cast<int>(std::lround(v.x))) + "x" +
           std::to_string(static_cast<int>(std::lround(v.y)));
  };
  for (WorldText* text : engine.FindObjectsOfType<WorldText>()) {
    if (!text->IsActiveAndEnabled()) continue;
    if (const std::u32string missing = renderer_.MissingGlyphs(text->GetText()); !missing.empty())
      faults.push_back({ObjectPath(text->Object()), text->GetText(), "the fonts lack \"" + Utf8(missing) + "\""});
  }
  UiSystem* ui = engine.GetService<UiSystem>();
  if (!ui) return faults;
  const glm::vec2 picture = renderer_.CanvasSize() * renderer_.CanvasScale();
  // Half a pixel of rounding either way is not a fault.
  constexpr float kSlack = 1.0f;
  std::vector<Widget*> widgets;
  for (Canvas* canvas : ui->Canvases()) {
    if (!canvas->IsActiveAndEnabled()) continue;
    canvas->Layout();
    widgets.clear();
    canvas->CollectWidgets(widgets);
    for (Widget* widget : widgets) {
      auto* text = dynamic_cast<Text*>(widget);
      if (!text || !text->IsActiveAndEnabled() || text->Runs().empty()) continue;
      const Frame f = FrameOf(*text, *canvas);
      glm::vec2 size;
      FittedPixels(*text, f, size);
      const std::string path = ObjectPath(text->Object());
      const std::string shown = text->GetText();
      if (size.x > f.size.x + kSlack || size.y > f.size.y + kSlack)
        faults.push_back({path, shown, "needs " + describe(size) + " px in a box of " + describe(f.size) + " px"});
      const float ax = text->horizontal == HorizontalAlign::Left     ? 0.0f
                       : text->horizontal == HorizontalAlign::Centre ? 0.5f
                                                                     : 1.0f;
      const float ay = text->vertical == VerticalAlign::Top      ? 0.0f
                       : text->vertical == VerticalAlign::Middle ? 0.5f
                                                                 : 1.0f;
      const glm::vec2 min = f.Min() + (f.size - size) * glm::vec2(ax, ay);
      const glm::vec2 max = min + size;
      if (min.x < -kSlack || min.y < -kSlack || max.x > picture.x + kSlack || max.y > picture.y + kSlack)
        faults.push_back({path, shown, "is cut by the edge of the " + describe(picture) + " px picture"});
      if (const std::u32string missing = renderer_.MissingGlyphs(shown); !missing.empty())
        faults.push_back({path, shown, "the fonts lack \"" + Utf8(missing) + "\""});
    }
  }
  return faults;
}

void UiDrawer::DrawPanel(Panel* panel, const Paint& p) {
  const Frame& f = p.frame;
  const float fade = p.fade;
  const int mark = p.mark;
  const glm::vec2 min = p.min;
  const glm::vec2 max = p.max;
  ImDrawList* list = p.list;
  const float rounding = std::min(panel->cornerRadius * f.unit, 0.5f * std::min(f.size.x, f.size.y));
  list->AddRectFilled(V(min), V(max), Col(panel->colour, fade), rounding);
  if (panel->outlineColour.w > 0.0f && panel->outlineWidth > 0.0f)
    list->AddRect(V(min), V(max), Col(panel->outlineColour, fade), rounding, 0,
                  std::max(1.0f, panel->outlineWidth * f.unit));
  RotateSince(list, mark, f.centre, f.angle);
}

void UiDrawer::DrawOpenList(Widget& widget, const Canvas& canvas, ImDrawList* list) {
  auto& dropdown = static_cast<Dropdown&>(widget);
  const float unit = canvas.Scale();
  auto toWindow = [&](const UiRect& r) {
    return std::pair{canvas.CanvasToWindow({r.min.x, r.max.y}), canvas.CanvasToWindow({r.max.x, r.min.y})};
  };
  const auto [lMin, lMax] = toWindow(dropdown.ListRect());
  list->AddRectFilled(V(lMin + glm::vec2(0, 10 * unit)), V(lMax + glm::vec2(0, 10 * unit)), Col({0, 0, 0, 0.25f}),
                      12 * unit);
  list->AddRectFilled(V(lMin), V(lMax), Col({0.98f, 0.98f, 1.0f, 1.0f}), 12 * unit);
  list->AddRect(V(lMin), V(lMax), Col({0.35f, 0.40f, 0.52f, 1.0f}), 12 * unit, 0, std::max(1.0f, 3.0f * unit));
  const float px = dropdown.fontSize * unit;
  const int first = dropdown.FirstVisibleItem();
  const int count = dropdown.VisibleItemCount();
  for (int i = first; i < first + count && i < static_cast<int>(dropdown.Options().size()); ++i) {
    const auto [iMin, iMax] = toWindow(dropdown.ItemRect(i));
    if (i == dropdown.Value())
      list->AddRectFilled(V(iMin + glm::vec2(4 * unit)), V(iMax - glm::vec2(4 * unit)),
                          Col({0.25f, 0.55f, 0.95f, 0.25f}), 8 * unit);
    if (i > first) list->AddLine(V(iMin), {iMax.x, iMin.y}, Col({0.6f, 0.65f, 0.75f, 0.6f}), 1.0f);
    const auto runs = ParseMarkup(dropdown.Options()[static_cast<size_t>(i)]);
    const glm::vec2 size = MeasureRuns(runs, FontWeight::Regular, px);
    DrawRuns(list, runs, FontWeight::Regular, px, {iMin.x + 24 * unit, (iMin.y + iMax.y - size.y) * 0.5f},
             dropdown.textColour);
  }
  // A scroll mark when not every option fits.
  const int total = static_cast<int>(dropdown.Options().size());
  if (total > count) {
    const float h = lMax.y - lMin.y;
    const float top = lMin.y + h * static_cast<float>(first) / total;
    const float bottom = lMin.y + h * static_cast<float>(first + count) / total;
    list->AddRectFilled({lMax.x - 10 * unit, top + 4}, {lMax.x - 4 * unit, bottom - 4},
                        Col({0.35f, 0.40f, 0.52f, 0.7f}), 3 * unit);
  }
}

}  // namespace platform
