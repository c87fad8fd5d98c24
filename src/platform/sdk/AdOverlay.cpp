#include "platform/sdk/AdOverlay.h"
#include "platform/text/StringTable.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/LayoutRules.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <memory>
#include <string>

namespace platform {

namespace {

// A child rectangle anchored at `anchor` of its parent (0..1), pivot at its centre.
RectTransform& Place(GameObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = anchor;
  rect.sizeDelta = size;
  rect.SetAnchoredPosition(position);
  return rect;
}

Text& AddLabel(Engine& engine, Transform& parent, const char* name, glm::vec2 anchor, glm::vec2 position,
               glm::vec2 size, float fontSize, bool bold, std::string text) {
  GameObject& object = engine.CreateObject(name, &parent);
  Place(object, anchor, position, size);
  Text& label = object.AddComponent<Text>();
  label.fontSize = fontSize;
  label.bold = bold;
  label.autoSize = true;  // a longer translation shrinks to its box
  label.SetText(std::move(text));
  return label;
}

Button& AddButton(Engine& engine, Transform& parent, const char* name, glm::vec2 anchor, glm::vec2 position,
                  glm::vec2 size, glm::vec4 colour, std::string label, Text** labelOut = nullptr) {
  GameObject& object = engine.CreateObject(name, &parent);
  Place(object, anchor, position, size);
  Button& button = object.AddComponent<Button>();
  button.colour = colour;
  Text& text =
      AddLabel(engine, object.GetTransform(), "Label", {0.5f, 0.5f}, {0, 0}, size, 44.0f, true, std::move(label));
  text.Object().GetComponent<RectTransform>()->Stretch();
  if (labelOut) *labelOut = &text;
  return button;
}

}  // namespace

AdOverlay& AdOverlay::Create(Engine& engine, AdNetwork& network) {
  GameObject& root = engine.CreateObject("AdOverlay");
  engine.KeepAcrossLoads(root);
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = kSortingOrder;
  canvas.takesInputWhilePaused = true;  // its buttons end the ad that pauses the game
  AdOverlay& overlay = root.AddComponent<AdOverlay>();
  overlay.network_ = &network;
  Transform& top = root.GetTransform();

  // The full-screen ad.
  GameObject& screen = engine.CreateObject("Advertisement", &top);
  screen.AddComponent<RectTransform>().Stretch();
  Panel& backdrop = screen.AddComponent<Panel>();
  backdrop.colour = {0.04f, 0.05f, 0.09f, 0.97f};
  backdrop.cornerRadius = 0.0f;
  // The ad's own layout is made for a portrait screen: on a wider one it stands as a centred column.
  GameObject& column = engine.CreateObject("Column", &screen.GetTransform());
  RectTransform& columnRect = column.AddComponent<RectTransform>();
  columnRect.Stretch();
  columnRect.SetRule(std::make_shared<PortraitColumn>());
  Transform& s = column.GetTransform();
  AddLabel(engine, s, "Title", {0.5f, 1.0f}, {0, -190}, {900, 110}, 72.0f, true, Tr(engine, "ad.title"));
  overlay.kind_ = &AddLabel(engine, s, "Kind", {0.5f, 1.0f}, {0, -290}, {900, 70}, 40.0f, false, "");
  GameObject& frame = engine.CreateObject("Picture", &s);
  Place(frame, {0.5f, 0.5f}, {0, 180}, {860, 540});
  Panel& picture = frame.AddComponent<Panel>();
  picture.colour = {0.16f, 0.22f, 0.38f, 1.0f};
  picture.outlineColour = {0.55f, 0.70f, 1.0f, 1.0f};
  picture.outlineWidth = 4.0f;
  picture.raycastTarget = false;
  AddLabel(engine, frame.GetTransform(), "Sponsor", {0.5f, 0.5f}, {0, 60}, {800, 100}, 64.0f, true,
           Tr(engine, "ad.sponsor"));
  AddLabel(engine, frame.GetTransform(), "Line", {0.5f, 0.5f}, {0, -40}, {800, 60}, 36.0f, false,
           Tr(engine, "ad.stand_in"));
  overlay.learnMore_ = &AddButton(engine, frame.GetTransform(), "LearnMore", {0.5f, 0.0f}, {0, 90}, {360, 100},
                                  {0.30f, 0.62f, 0.36f, 1.0f}, Tr(engine, "ad.learn_more"));
  overlay.countdown_ = &AddLabel(engine, s, "Countdown", {0.5f, 0.5f}, {0, -220}, {900, 90}, 56.0f, true, "");
  overlay.close_ = &AddButton(engine, s, "Close", {1.0f, 1.0f}, {-150, -110}, {220, 110}, {0.85f, 0.28f, 0.25f, 1.0f},
                              Tr(engine, "ad.close"));
  overlay.skip_ = &AddButton(engine, s, "Skip", {0.5f, 0.0f}, {0, 260}, {560, 120}, {0.45f, 0.48f, 0.56f, 1.0f},
                             Tr(engine, "ad.skip"), &overlay.skipLabel_);

  // The banner: a strip along the bottom that lets taps through to the game.
  GameObject& banner = engine.CreateObject("Banner", &top);
  RectTransform& bannerRect = banner.AddComponent<RectTransform>();
  bannerRect.anchorMin = {0.0f, 0.0f};
  bannerRect.anchorMax = {1.0f, 0.0f};
  bannerRect.pivot = {0.5f, 0.0f};
  bannerRect.sizeDelta = {0.0f, 120.0f};
  bannerRect.SetAnchoredPosition({0.0f, 0.0f});
  Panel& strip = banner.AddComponent<Panel>();
  strip.colour = {0.95f, 0.93f, 0.85f, 1.0f};
  strip.cornerRadius = 0.0f;
  strip.raycastTarget = false;
  Text& bannerText = AddLabel(engine, banner.GetTransform(), "Text", {0.5f, 0.5f}, {0, 0}, {1000, 80}, 36.0f, true,
                              Tr(engine, "ad.banner"));
  bannerText.colour = {0.15f, 0.15f, 0.2f, 1.0f};

  overlay.screen_ = &screen;
  overlay.banner_ = &banner;
  overlay.close_->backsOut = true;
  overlay.close_->onClick.Subscribe([&network] { network.Close(); });
  overlay.skip_->onClick.Subscribe([&network] { network.Skip(); });
  overlay.learnMore_->onClick.Subscribe([&network] { network.Click(); });
  overlay.Refresh();
  return overlay;
}

void AdOverlay::LateUpdate() { Refresh(); }

void AdOverlay::Refresh() {
  const AdOverlayState state = network_->Overlay();
  screen_->SetActive(state.showing);
  banner_->SetActive(state.bannerVisible && !state.showing);
  if (!state.showing) return;
  Engine& engine = GetEngine();
  kind_->SetText(Tr(engine, state.rewarded ? "ad.rewarded" : "ad.interstitial"));
  const int seconds = static_cast<int>(std::ceil(state.secondsLeft));
  if (state.canClose)
    countdown_->SetText(state.rewarded ? Tr(engine, "ad.reward_earned") : "");
  else
    countdown_->SetText(Tr(engine, state.rewarded ? "ad.reward_in" : "ad.ends_in", {{"count", seconds}}));
  close_->Object().SetActive(state.canClose);
  skip_->Object().SetActive(state.canSkip);
  skipLabel_->SetText(Tr(engine, state.rewarded ? "ad.skip_no_reward" : "ad.skip"));
}

}  // namespace platform
