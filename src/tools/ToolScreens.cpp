#include "tools/ToolScreens.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "tools/AdminPanel.h"
#include "ui/UIController.h"

#include <utility>

namespace emberfrost {

namespace tools {

using glm::vec2;
using glm::vec4;

platform::GameObject& Node(platform::Engine& engine, const std::string& name, platform::Transform& parent, vec2 anchor,
                           vec2 position, vec2 size) {
  platform::GameObject& object = engine.CreateObject(name, &parent);
  auto& rect = object.AddComponent<platform::RectTransform>();
  // Both anchors are the same point, so sizeDelta is the real size of the rectangle and does not
  // change with the parent's.
  rect.SetAnchors(anchor, anchor);
  rect.sizeDelta = size;
  rect.SetAnchoredPosition(position);
  return object;
}

platform::Text& Label(platform::Engine& engine, const std::string& name, platform::Transform& parent, vec2 anchor,
                      vec2 position, vec2 size, const std::string& text, float fontSize, vec4 colour) {
  auto& label = Node(engine, name, parent, anchor, position, size).AddComponent<platform::Text>();
  label.SetText(text);
  label.fontSize = fontSize;
  label.colour = colour;
  label.autoSize = true;
  return label;
}

// The label is a child of the button and a little smaller than it: 24 units in width and 12 in
// height are taken off, so a 360 x 120 button leaves 336 x 108 for its text.
platform::Button& TextButton(platform::Engine& engine, const std::string& name, platform::Transform& parent,
                             vec2 anchor, vec2 position, vec2 size, const std::string& text, vec4 colour,
                             std::function<void()> onClick, float fontSize) {
  platform::GameObject& object = Node(engine, name, parent, anchor, position, size);
  auto& button = object.AddComponent<platform::Button>();
  button.colour = colour;
  button.cornerRadius = 24.0f;
  platform::Text& label = Label(engine, "Label", object.GetTransform(), vec2(0.5f), vec2(0.0f),
                                size - vec2(24.0f, 12.0f), text, fontSize, vec4(1.0f));
  label.bold = true;
  // The handler is moved into the subscription, so onClick must not be used after this line. No
  // life token is passed, so whatever the handler captures has to last as long as the button can
  // be clicked.
  button.onClick.Subscribe(std::move(onClick));
  return button;
}

}  // namespace tools

namespace {

constexpr glm::vec4 kCard{0.10f, 0.12f, 0.22f, 0.97f};
constexpr glm::vec4 kText{0.88f, 0.92f, 1.0f, 1.0f};
constexpr glm::vec4 kWarn{1.0f, 0.55f, 0.45f, 1.0f};

using glm::vec2;
using tools::Label;
using tools::Node;

// One row a tuning value, from `y` down: its name on the left, a number field on the right. Returns
// where the next row goes.
float AddTuningFields(platform::Engine& engine, platform::Transform& t, AdminPanel& admin, float y) {
  struct Row {
    platform::InputField* AdminPanel::*field;
    const char* label;
    platform::ContentType type;
  };
  const Row rows[] = {
      {&AdminPanel::firePlayerSpeed, "Fire player speed", platform::ContentType::DecimalNumber},
      {&AdminPanel::icePlayerSpeed, "Ice player speed", platform::ContentType::DecimalNumber},
      {&AdminPanel::fireAISpeed, "Fire AI speed", platform::ContentType::DecimalNumber},
      {&AdminPanel::iceAISpeed, "Ice AI speed", platform::ContentType::DecimalNumber},
      {&AdminPanel::iceAIAngularSpeed, "Ice AI angular speed", platform::ContentType::DecimalNumber},
      {&AdminPanel::fireBoostMultiplier, "Fire boost multiplier", platform::ContentType::DecimalNumber},
      {&AdminPanel::fireBoostDuration, "Fire boost duration", platform::ContentType::DecimalNumber},
      {&AdminPanel::candleLitTime, "Candle lit time", platform::ContentType::DecimalNumber},
      {&AdminPanel::gameDuration, "Game duration", platform::ContentType::IntegerNumber},
      {&AdminPanel::helpOthersBonus, "Help others bonus", platform::ContentType::IntegerNumber},
  };
  for (const Row& row : rows) {
    Label(engine, std::string(row.label) + " Label", t, vec2(0.5f, 1.0f), vec2(-190.0f, y), vec2(520.0f, 80.0f),
          row.label, 42.0f, kText)
        .horizontal = platform::HorizontalAlign::Left;
    platform::GameObject& input = Node(engine, row.label, t, vec2(0.5f, 1.0f), vec2(270.0f, y), vec2(340.0f, 88.0f));
    auto& field = input.AddComponent<platform::InputField>();
    field.contentType = row.type;
    field.fontSize = 44.0f;
    field.characterLimit = 10;
    admin.*row.field = &field;
    y -= 106.0f;
  }
  return y;
}

// The level list, a row at `y` below the tuning values.
void AddLevelDropdown(platform::Engine& engine, platform::Transform& t, AdminPanel& admin, float y) {
  Label(engine, "Level Label", t, vec2(0.5f, 1.0f), vec2(-190.0f, y), vec2(520.0f, 80.0f), "Level", 42.0f, kText)
      .horizontal = platform::HorizontalAlign::Left;
  platform::GameObject& list = Node(engine, "LevelDropdown", t, vec2(0.5f, 1.0f), vec2(270.0f, y), vec2(340.0f, 88.0f));
  auto& dropdown = list.AddComponent<platform::Dropdown>();
  dropdown.fontSize = 42.0f;
  dropdown.maxVisibleItems = 7;
  admin.levelDropdown = &dropdown;
}

}  // namespace

AdminPanel& BuildAdminPanel(platform::Engine& engine, platform::Transform& canvasRoot, GameData& data,
                            MapController* mapController) {
  // A dimmed screen that takes every tap meant for the game behind, with the card in the middle.
  platform::GameObject& panel = engine.CreateObject(UIController::kAdminPanelName, &canvasRoot);
  panel.AddComponent<platform::RectTransform>().Stretch();
  auto& dim = panel.AddComponent<platform::Panel>();
  dim.colour = glm::vec4(0.0f, 0.0f, 0.04f, 0.7f);
  dim.cornerRadius = 0.0f;
  platform::GameObject& card =
      Node(engine, "Card", panel.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(980.0f, 1640.0f));
  auto& plate = card.AddComponent<platform::Panel>();
  plate.colour = kCard;
  plate.cornerRadius = 40.0f;
  plate.outlineColour = glm::vec4(1.0f, 1.0f, 1.0f, 0.2f);
  plate.outlineWidth = 4.0f;
  platform::Transform& t = card.GetTransform();

  auto& admin = panel.AddComponent<AdminPanel>();
  admin.gameData = &data;
  admin.mapController = mapController;
  Label(engine, "Title", t, vec2(0.5f, 1.0f), vec2(0.0f, -80.0f), vec2(900.0f, 90.0f), "Developer panel", 64.0f,
        glm::vec4(1.0f, 0.8f, 0.35f, 1.0f))
      .bold = true;
  const float y = AddTuningFields(engine, t, admin, -190.0f);
  AddLevelDropdown(engine, t, admin, y - 10.0f);

  platform::Text& message =
      Label(engine, "Message", t, vec2(0.5f, 0.0f), vec2(0.0f, 250.0f), vec2(900.0f, 110.0f), "", 36.0f, kWarn);
  admin.messageText = &message;

  AdminPanel* adminPtr = &admin;
  platform::GameObject* panelPtr = &panel;
  tools::TextButton(
      engine, "SaveButton", t, vec2(0.5f, 0.0f), vec2(200.0f, 120.0f), vec2(360.0f, 120.0f), "Save & Play",
      glm::vec4(0.22f, 0.74f, 0.40f, 1.0f), [adminPtr] { adminPtr->OnClickSave(); }, 48.0f);
  tools::TextButton(
      engine, "CloseButton", t, vec2(0.5f, 0.0f), vec2(-200.0f, 120.0f), vec2(360.0f, 120.0f), "Close",
      glm::vec4(0.45f, 0.48f, 0.58f, 1.0f), [panelPtr] { panelPtr->SetActive(false); }, 48.0f)
      .backsOut = true;
  panel.SetActive(false);
  return admin;
}

}  // namespace emberfrost
