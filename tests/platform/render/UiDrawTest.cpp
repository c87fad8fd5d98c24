// Draws a small test canvas with every kind of widget through the UI drawer in a real window and
// checks the pixels that come back (the PNG is left in the temp directory for a look by eye).
// Skipped where no GL 3.3 context can be made.
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DynamicJoystick.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform {
namespace {

// Builds one crowded canvas in code, feeds it finger input over a few frames, then draws once and
// samples single pixels. Widgets are laid out in canvas units from the bottom left, and the same
// units serve for the pointer events and the sampled points, so each expected colour can be worked
// out from the boxes given at placement. The order matters: layout first, then presses and a drag,
// then the list and the text field are opened, and only then the drawing.
const glm::vec4 kClear{0.11f, 0.13f, 0.20f, 1.0f};

// Gives the pixel's channels as 0 to 255, while the expected colours in the checks are written as
// 0 to 1.
std::string Describe(glm::u8vec4 p) {
  return " (got " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
}

class UiDrawTest : public UiWindowFixture {
 protected:
  void SetUp() override {
    UiWindowFixture::SetUp();
    // A skip raised in the base SetUp only returns from that function, so it has to be asked for
    // again before the canvas is made.
    if (IsSkipped()) return;
    canvas_ = &engine_.CreateObject("Canvas").AddComponent<Canvas>();
  }

  // With both anchors on the parent's bottom left corner, sizeDelta is the full size and the
  // position is the middle of the box: {80, 1500} to {380, 1620} gives size 300 x 120 at (230,
  // 1560). A null parent means the canvas; with another parent, min and max count from that
  // parent's corner.
  template <typename T>
  T& Place(const char* name, glm::vec2 min, glm::vec2 max, Transform* parent = nullptr) {
    GameObject& o = engine_.CreateObject(name, parent ? parent : &canvas_->GetTransform());
    RectTransform& rect = o.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
    rect.sizeDelta = max - min;
    rect.SetAnchoredPosition((min + max) * 0.5f);
    return o.AddComponent<T>();
  }
  Text& Label(Transform& parent, const char* text, float size, glm::vec4 colour = glm::vec4(1.0f)) {
    GameObject& o = engine_.CreateObject("Label", &parent);
    o.AddComponent<RectTransform>().Stretch();
    Text& label = o.AddComponent<Text>();
    label.SetText(text);
    label.fontSize = size;
    label.bold = true;
    label.colour = colour;
    label.autoSize = true;
    return label;
  }
  // The conversion to whole pixels drops the fraction, so sample points should lie well inside a
  // flat area and not on an edge.
  glm::ivec2 Px(glm::vec2 canvasPoint) const { return glm::ivec2(canvas_->CanvasToWindow(canvasPoint)); }
  void Pointer(PointerEvent::Kind kind, glm::vec2 canvasPoint, int id) {
    engine_.GetInput().PushPointer({kind, canvas_->CanvasToWindow(canvasPoint), id});
  }

  // Not owned: the component belongs to an object created by the engine. Stays null when the test
  // is skipped.
  Canvas* canvas_ = nullptr;
};

TEST_F(UiDrawTest, EveryWidgetKindDrawsItsLook) {
  DynamicJoystick& stick = Place<DynamicJoystick>("Joystick", {0, 0}, {1080, 1920});
  Panel& card = Place<Panel>("Card", {40, 1000}, {1040, 1880});
  card.colour = {0.93f, 0.90f, 0.98f, 1.0f};
  card.outlineColour = {0.35f, 0.30f, 0.55f, 1.0f};
  card.outlineWidth = 6.0f;
  Text& title = Place<Text>("Title", {300, 1760}, {780, 1860});
  title.SetText("Level 7");
  title.fontSize = 80;
  title.bold = true;
  title.colour = {0.20f, 0.16f, 0.32f, 1.0f};
  Text& gold = Place<Text>("Gold", {640, 1680}, {1020, 1760});
  gold.SetText("1250 <sprite=0>");
  gold.horizontal = HorizontalAlign::Right;
  gold.colour = title.colour;

  Button& normal = Place<Button>("Normal", {80, 1500}, {380, 1620});
  Label(normal.GetTransform(), "<sprite=2> Get It Now!", 40);
  Button& pressed = Place<Button>("Pressed", {400, 1500}, {700, 1620});
  Label(pressed.GetTransform(), "Pressed", 44);
  Button& disabled = Place<Button>("Disabled", {720, 1500}, {1020, 1620});
  disabled.interactable = false;
  Label(disabled.GetTransform(), "<sprite=1> Locked", 44);

  Place<Toggle>("On", {80, 1380}, {260, 1460}).SetIsOnWithoutNotify(true);
  Place<Toggle>("Off", {300, 1380}, {480, 1460});
  Text& boost = Place<Text>("Boost", {500, 1380}, {1020, 1460});
  boost.SetText("<sprite=6> Boost Active!");
  boost.bold = true;
  boost.colour = {0.2f, 0.5f, 0.2f, 1.0f};

  for (int i = 0; i < kIconCount; ++i) {
    const float x = 80.0f + 132.0f * static_cast<float>(i);
    Place<UiImage>("Icon", {x, 1240}, {x + 110, 1350}).sprite.icon = i;
  }
  UiImage& radial = Place<UiImage>("Radial", {80, 1030}, {280, 1220});
  radial.sprite = {"skin_fire_2", -1, SpriteShape::RoundedRect, {1.0f, 0.45f, 0.15f, 1.0f}, {}};
  radial.type = ImageType::Filled;
  radial.SetFillAmount(0.65f);
  UiImage& bar = Place<UiImage>("Bar", {320, 1080}, {620, 1170});
  bar.sprite = {"bar", -1, SpriteShape::RoundedRect, {0.3f, 0.75f, 0.35f, 1.0f}, {}};
  bar.type = ImageType::Filled;
  bar.fillMethod = FillMethod::Horizontal;
  bar.SetFillAmount(0.4f);
  bar.preserveAspect = false;
  UiImage& cooldown = Place<UiImage>("Cooldown", {660, 1050}, {820, 1210});
  cooldown.sprite.icon = 4;
  cooldown.type = ImageType::Filled;
  cooldown.SetFillAmount(0.3f);
  UiImage& spinner = Place<UiImage>("Spinner", {860, 1050}, {1020, 1210});
  spinner.sprite = {"spinner", -1, SpriteShape::Arc, {0.30f, 0.40f, 0.85f, 1.0f}, {}};
  spinner.GetTransform().SetLocalEulerAngles({0, 0, -45});

  Dropdown& levels = Place<Dropdown>("Levels", {80, 900}, {600, 980});
  for (int i = 1; i <= 11; ++i) levels.AddOption("level " + std::to_string(i));
  levels.SetValueWithoutNotify(2);
  InputField& speed = Place<InputField>("Speed", {640, 900}, {1040, 980});
  speed.SetTextWithoutNotify("7.0");

  auto outline = std::make_shared<UiMaterial>();
  outline->look = MaterialLook::Outline;
  outline->outlineColour = {0.1f, 0.1f, 0.2f, 1.0f};
  outline->outlineWidth = 5.0f;
  Text& selected = Place<Text>("Selected", {640, 780}, {1040, 860});
  selected.SetText("SELECTED <sprite=6>");
  selected.bold = true;
  selected.material = outline;

  Panel& hidden = Place<Panel>("Hidden", {640, 600}, {1040, 760});
  hidden.colour = {1, 0, 0, 1};
  Place<Panel>("HiddenChild", {10, 10}, {390, 150}, &hidden.GetTransform()).colour = {1, 0, 0, 1};
  hidden.Object().SetActive(false);

  // The tutorial's highlight: a dark cover with a clear circle, here kept to a corner of the screen.
  auto spotlight = std::make_shared<UiMaterial>();
  spotlight->look = MaterialLook::Spotlight;
  spotlight->SetVector("_Center", {840.0f / 1080.0f, 420.0f / 1920.0f, 0, 0});
  spotlight->SetVector("_Radius", {0.06f, 0, 0, 0});
  UiImage& cover = Place<UiImage>("Cover", {640, 300}, {1040, 560});
  cover.colour = {0, 0, 0, 0.6f};
  cover.material = spotlight;

  WorldText& you = engine_.CreateObject("You").AddComponent<WorldText>();
  you.SetText("YOU");
  you.GetTransform().SetPosition({420, 90, 0});  // the orthographic camera below maps it to canvas (840, 180)
  you.material = outline;

  // One finger holds the pressed button, another drags the joystick.
  engine_.Frame(1.0 / 60.0);
  engine_.GetInput().BeginFrame();
  Pointer(PointerEvent::Kind::Press, {550, 1560}, 1);
  Pointer(PointerEvent::Kind::Press, {300, 120}, 2);
  engine_.Frame(1.0 / 60.0);
  engine_.GetInput().BeginFrame();
  Pointer(PointerEvent::Kind::Move, {380, 80}, 2);
  engine_.Frame(1.0 / 60.0);
  levels.Show();  // after the presses: a press beside an open list would only close it
  speed.Focus();
  ASSERT_TRUE(pressed.IsPressed());
  ASSERT_TRUE(stick.IsShown());
  ASSERT_TRUE(levels.IsExpanded());

  const Image image = DrawUi(kClear, "emberfrost_ui_draw.png", "ui drawing");
  ASSERT_FALSE(image.IsEmpty());

  auto at = [&](glm::vec2 canvasPoint) {
    const glm::ivec2 p = Px(canvasPoint);
    return image.At(p.x, p.y);
  };
  EXPECT_TRUE(Near(at({840, 680}), glm::vec3(kClear), 0.03f))
      << "a hidden panel draws nothing" << Describe(at({840, 680}));
  EXPECT_TRUE(Near(at({100, 1530}), {0.25f, 0.55f, 0.95f}, 0.06f)) << "button plate" << Describe(at({100, 1530}));
  const glm::vec3 down = glm::vec3(at({430, 1530})) / 255.0f;
  EXPECT_TRUE(Near(at({430, 1530}), glm::vec3(0.25f, 0.55f, 0.95f) * 0.82f, 0.06f))
      << "pressed plate, darker" << Describe(at({430, 1530}));
  const glm::vec3 grey = glm::vec3(at({740, 1530})) / 255.0f;
  EXPECT_LT(std::abs(grey.x - grey.z), 0.25f) << "disabled plate is greyed" << Describe(at({740, 1530}));
  EXPECT_GT(down.z, down.x);
  EXPECT_TRUE(Near(at({380, 80}), {1.0f, 0.55f, 0.20f}, 0.08f))
      << "joystick knob under the finger" << Describe(at({380, 80}));
  EXPECT_TRUE(Near(at({115, 1420}), {0.30f, 0.80f, 0.45f}, 0.06f)) << "switch track on" << Describe(at({115, 1420}));
  EXPECT_TRUE(Near(at({180, 1180}), {1.0f, 0.45f, 0.15f}, 0.06f))
      << "radial fill covers the top right" << Describe(at({180, 1180}));
  EXPECT_TRUE(Near(at({120, 1190}), {0.93f, 0.90f, 0.98f}, 0.06f))
      << "radial fill leaves the top left" << Describe(at({120, 1190}));
  EXPECT_TRUE(Near(at({350, 1125}), {0.3f, 0.75f, 0.35f}, 0.06f))
      << "horizontal fill starts at the left" << Describe(at({350, 1125}));
  EXPECT_TRUE(Near(at({580, 1125}), {0.93f, 0.90f, 0.98f}, 0.06f)) << "and stops at 40 %" << Describe(at({580, 1125}));
  EXPECT_TRUE(Near(at({840, 420}), glm::vec3(kClear), 0.03f)) << "clear spotlight circle" << Describe(at({840, 420}));
  EXPECT_TRUE(Near(at({660, 540}), glm::vec3(kClear) * 0.4f, 0.03f))
      << "dark cover around it" << Describe(at({660, 540}));
  EXPECT_TRUE(Near(at({340, 530}), {0.98f, 0.98f, 1.0f}, 0.05f))
      << "open drop-down list over the rest" << Describe(at({340, 530}));
}

}  // namespace
}  // namespace platform
