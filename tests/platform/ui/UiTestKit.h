#pragma once
// A small interface scene for the UI tests: one engine, one canvas in a 540 x 960 window (half the
// reference size, so one window pixel is two canvas units), helpers to place widgets by their
// rectangle in canvas units and to tap, drag and release in window pixels.
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::testkit {

inline constexpr double kFrame = 1.0 / 60.0;

class UiScene : public ::testing::Test {
 protected:
  Engine engine;
  Canvas* canvas = nullptr;

  void SetUp() override {
    engine.GetInput().SetScreenSize({540.0f, 960.0f});
    canvas = &engine.CreateObject("Canvas").AddComponent<Canvas>();
  }

  Transform& Root() { return canvas->GetTransform(); }

  // A widget whose rectangle spans min..max in its parent's rectangle (anchored at the parent's
  // bottom-left corner, pivot in the middle).
  template <typename T>
  T& Place(const std::string& name, glm::vec2 min, glm::vec2 max, Transform* parent = nullptr) {
    GameObject& object = engine.CreateObject(name, parent ? parent : &Root());
    RectTransform& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
    rect.pivot = glm::vec2(0.5f);
    rect.sizeDelta = max - min;
    rect.SetAnchoredPosition((min + max) * 0.5f);
    return object.AddComponent<T>();
  }

  // Canvas units to window pixels for this window.
  glm::vec2 Px(glm::vec2 canvasPoint) const { return canvas->CanvasToWindow(canvasPoint); }

  void Frame(std::initializer_list<PointerEvent> events = {}) {
    Input& input = engine.GetInput();
    input.BeginFrame();
    for (const PointerEvent& e : events) input.PushPointer(e);
    engine.Frame(kFrame);
  }
  void Press(glm::vec2 canvasPoint, int id = 0) { Frame({{PointerEvent::Kind::Press, Px(canvasPoint), id}}); }
  void Move(glm::vec2 canvasPoint, int id = 0) { Frame({{PointerEvent::Kind::Move, Px(canvasPoint), id}}); }
  void Release(glm::vec2 canvasPoint, int id = 0) { Frame({{PointerEvent::Kind::Release, Px(canvasPoint), id}}); }
  void Tap(glm::vec2 canvasPoint, int id = 0) {
    Press(canvasPoint, id);
    Release(canvasPoint, id);
  }
};

}  // namespace platform::testkit
