#pragma once
// Small helpers for building screens in code: rectangles anchored in their parent, and the widgets
// most screens put on them. Every screen builder uses the same ones, so a change of how a label or a
// plate is set up reaches every screen.
#include "platform/runtime/Engine.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>

namespace platform::build {

// A rectangle anchored at one point of its parent (or stretched over it when min != max), pivot centred.
inline GameObject& Node(Engine& engine, const std::string& name, Transform& parent, glm::vec2 anchorMin,
                        glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size) {
  GameObject& object = engine.CreateObject(name, &parent);
  auto& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  rect.pivot = glm::vec2(0.5f);
  rect.sizeDelta = size;
  rect.SetAnchoredPosition(position);
  return object;
}

// A rectangle of `size` at `position` from one anchor point of its parent.
inline GameObject& At(Engine& engine, const std::string& name, Transform& parent, glm::vec2 anchor, glm::vec2 position,
                      glm::vec2 size) {
  return Node(engine, name, parent, anchor, anchor, position, size);
}

// A rectangle over the whole parent, `inset` smaller in total on each axis.
inline GameObject& Fill(Engine& engine, const std::string& name, Transform& parent, glm::vec2 inset = glm::vec2(0.0f)) {
  return Node(engine, name, parent, glm::vec2(0.0f), glm::vec2(1.0f), glm::vec2(0.0f), -inset);
}

// A label that shrinks to fit its rectangle.
inline Text& AddText(GameObject& object, const std::string& text, float fontSize, glm::vec4 colour, bool bold = true) {
  auto& label = object.AddComponent<Text>();
  label.SetText(text);
  label.fontSize = fontSize;
  label.colour = colour;
  label.bold = bold;
  label.autoSize = true;
  return label;
}

inline Text& Label(Engine& engine, const std::string& name, Transform& parent, glm::vec2 anchor, glm::vec2 position,
                   glm::vec2 size, const std::string& text, float fontSize, glm::vec4 colour, bool bold = true) {
  return AddText(At(engine, name, parent, anchor, position, size), text, fontSize, colour, bold);
}

// A rounded plate.
inline Panel& AddPanel(GameObject& object, glm::vec4 colour, float corner = 36.0f) {
  auto& panel = object.AddComponent<Panel>();
  panel.colour = colour;
  panel.cornerRadius = corner;
  return panel;
}

// A picture that lets taps through to what is behind it.
inline UiImage& AddImage(GameObject& object, glm::vec4 colour) {
  auto& image = object.AddComponent<UiImage>();
  image.colour = colour;
  image.raycastTarget = false;
  return image;
}

inline UiImage& AddShape(GameObject& object, SpriteShape shape, glm::vec4 colour) {
  UiImage& image = AddImage(object, colour);
  image.sprite.shape = shape;
  return image;
}

inline UiImage& AddIcon(GameObject& object, int icon, glm::vec4 colour = glm::vec4(1.0f)) {
  UiImage& image = AddImage(object, colour);
  image.sprite.icon = icon;
  return image;
}

// A text outline in `colour`, `width` canvas units wide.
inline std::shared_ptr<UiMaterial> Outline(glm::vec4 colour, float width) {
  auto outline = std::make_shared<UiMaterial>();
  outline->look = MaterialLook::Outline;
  outline->outlineColour = colour;
  outline->outlineWidth = width;
  return outline;
}

}  // namespace platform::build
