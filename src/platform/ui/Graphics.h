#pragma once
// The drawn parts of an interface: panels, images, text labels, and text placed in the 3D scene.
// A disabled graphic component is not drawn and takes no pointer.
#include "platform/scene/ModelPicture.h"
#include "platform/ui/TextMarkup.h"
#include "platform/ui/Widget.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A picture: an icon of the interface's icon set, a picture drawn from a 3D model, or a plain shape in a
// colour of its own. Where no model pictures can be drawn (headless), a model sprite shows as its shape.
enum class SpriteShape : uint8_t { RoundedRect, Circle, Ring, Arc };
struct Sprite {
  std::string name;  // content id; when swatch is unset, the shape's colour is derived from it
  int icon = -1;     // icon set index (0 gold coin, 2 video, 6 selected mark), -1 for a shape
  SpriteShape shape = SpriteShape::RoundedRect;
  glm::vec4 swatch{0.0f};                     // RGBA 0..1; alpha 0 means "from the name"
  std::shared_ptr<const ModelPicture> model;  // shown instead of the shape when set (not for icons)

  bool IsEmpty() const { return name.empty() && icon < 0 && !model; }
  bool IsIcon() const { return icon >= 0; }
  bool IsModel() const { return icon < 0 && model && !model->IsEmpty(); }
};
// The colour a shape sprite shows: swatch if set, else a stable colour picked from the name.
glm::vec4 SwatchColour(const Sprite& sprite);

// A material variant of images and texts. Shared between users like any material asset: changing
// a vector changes every widget that uses it.
enum class MaterialLook : uint8_t {
  Plain,      // nothing extra
  Outline,    // outlined shape or text
  Glow,       // soft halo behind
  Spotlight,  // dark overlay with a clear circle at "_Center" (viewport), radius "_Radius".x (of its shorter side)
};
struct UiMaterial {
  std::string name;
  MaterialLook look = MaterialLook::Plain;
  glm::vec4 tint{1.0f};                 // multiplies the widget's colour
  glm::vec4 outlineColour{0, 0, 0, 1};  // Outline and Glow
  float outlineWidth = 4.0f;            // [canvas units] >= 0
  std::map<std::string, glm::vec4, std::less<>> vectors;

  void SetVector(std::string_view property, glm::vec4 value);
  glm::vec4 GetVector(std::string_view property, glm::vec4 fallback = glm::vec4(0.0f)) const;
};
using MaterialRef = std::shared_ptr<UiMaterial>;

// A rounded rectangle backdrop.
class Panel : public Widget {
 public:
  float cornerRadius = 24.0f;     // [canvas units] >= 0
  glm::vec4 outlineColour{0.0f};  // alpha 0: none
  float outlineWidth = 0.0f;      // [canvas units]
};

enum class ImageType : uint8_t { Simple, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

class UiImage : public Widget {
 public:
  Sprite sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  bool fillClockwise = true;   // Radial360 starts at the top
  bool preserveAspect = true;  // icons and shapes keep a square inside the rectangle
  float cornerRadius = 16.0f;  // [canvas units] of RoundedRect shapes
  MaterialRef material;        // none: plain

  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1; a non-number becomes 0

 private:
  float fillAmount_ = 1.0f;
};

enum class HorizontalAlign : uint8_t { Left, Centre, Right };
enum class VerticalAlign : uint8_t { Top, Middle, Bottom };

// Text and its inline icon markup, parsed once per change.
class TextBlock {
 public:
  const std::string& Get() const { return text_; }
  void Set(std::string text);
  const std::vector<TextRun>& Runs() const { return runs_; }

 private:
  std::string text_;
  std::vector<TextRun> runs_;
};

class Text : public Widget {
 public:
  Text() { raycastTarget = false; }  // labels let taps through to what they sit on

  float fontSize = 48.0f;  // [canvas units] > 0, line height of the text
  bool bold = false;
  bool autoSize = false;  // shrink (down to half) to fit the rectangle's width
  HorizontalAlign horizontal = HorizontalAlign::Centre;
  VerticalAlign vertical = VerticalAlign::Middle;
  MaterialRef material;

  const std::string& GetText() const { return block_.Get(); }
  void SetText(std::string text) { block_.Set(std::move(text)); }
  const std::vector<TextRun>& Runs() const { return block_.Runs(); }

 private:
  TextBlock block_;
};

// Text in the 3D scene (name labels, bonus-time texts): drawn at the object's world position plus
// offset, projected by the drawer through the camera, always facing the camera. Not under a canvas.
class WorldText : public Component {
 public:
  glm::vec3 offset{0.0f};  // [world units] from the object's position
  float fontSize = 44.0f;  // [canvas units] on screen
  bool bold = true;
  glm::vec4 colour{1.0f};
  MaterialRef material;

  const std::string& GetText() const { return block_.Get(); }
  void SetText(std::string text) { block_.Set(std::move(text)); }
  const std::vector<TextRun>& Runs() const { return block_.Runs(); }
  glm::vec3 AnchorPoint() const;  // world position + offset

 private:
  TextBlock block_;
};

}  // namespace platform
