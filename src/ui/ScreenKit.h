#pragma once
// What every screen of the game is built from: the shared colours, the big friendly button and the
// centred card on a dimmed screen. The HUD and menu screens and the cosmetics screens use the same
// ones, so the screens look alike.
#include "platform/ui/Controls.h"
#include "platform/ui/LayoutRules.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuild.h"
#include "ui/GameScreens.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <memory>
#include <string>

namespace emberfrost::screens {

constexpr glm::vec4 kGold{1.00f, 0.80f, 0.22f, 1.0f};
constexpr glm::vec4 kGreen{0.22f, 0.74f, 0.40f, 1.0f};
constexpr glm::vec4 kCard{0.10f, 0.12f, 0.22f, 0.96f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kSoftWhite{0.86f, 0.90f, 1.0f, 1.0f};
constexpr glm::vec4 kDim{0.0f, 0.0f, 0.04f, 0.62f};

struct MadeButton {
  platform::Button* button;
  platform::Text* label;
};

// A rounded plate with a centred label, `labelInset` smaller than the plate in total on each axis.
inline MadeButton MakeButton(platform::Engine& engine, const std::string& name, platform::Transform& parent,
                             glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& text,
                             float fontSize, glm::vec4 colour, glm::vec2 labelInset = glm::vec2(40.0f, 20.0f)) {
  platform::GameObject& object = platform::build::At(engine, name, parent, anchor, position, size);
  auto& button = object.AddComponent<platform::Button>();
  button.colour = colour;
  button.cornerRadius = std::min(size.y * 0.5f, 44.0f);
  platform::GameObject& labelObject = platform::build::Fill(engine, "Label", object.GetTransform(), labelInset);
  platform::Text& label = platform::build::AddText(labelObject, text, fontSize > 0.0f ? fontSize : 40.0f, kWhite);
  return {&button, &label};
}

// A centred card on a dimmed screen (the dimmer takes the taps meant for what is behind), scaled down
// where the screen is too low for it (a landscape one). `panelOut`
// receives the full-screen object that carries the screen's component.
inline platform::GameObject& Card(platform::Engine& engine, const std::string& name, platform::Transform& layer,
                                  glm::vec2 size, platform::GameObject** panelOut, glm::vec4 cardColour = kCard) {
  platform::GameObject& panel = platform::build::Fill(engine, name, layer);
  platform::build::AddPanel(panel, kDim, 0.0f);
  platform::GameObject& card =
      platform::build::At(engine, "Card", panel.GetTransform(), glm::vec2(0.5f), glm::vec2(0.0f, 60.0f), size);
  // Made for the portrait canvas's height: on a landscape screen scaled down as far as it needs to show
  // whole between the top bar and the banner strip.
  card.GetComponent<platform::RectTransform>()->SetRule(
      std::make_shared<platform::FitInParent>(40.0f, kHudTopBand, kHudBottomBand));
  auto& plate = platform::build::AddPanel(card, cardColour, 56.0f);
  plate.outlineColour = glm::vec4(1.0f, 1.0f, 1.0f, 0.18f);
  plate.outlineWidth = 6.0f;
  *panelOut = &panel;
  return card;
}

}  // namespace emberfrost::screens
