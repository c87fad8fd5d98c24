#pragma once
// A small interface scene for the UI tests: one engine, one canvas in a 540 x 960 window (half the
// reference size, so one window pixel is two canvas units), helpers to place widgets by their
// rectangle in canvas units and to tap, drag and release in window pixels.
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"

#include <gtest/gtest.h>

#include <memory>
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
    canvasLife_ = canvas->LifeToken();
    Px(glm::vec2(0.0f));  // keeps the first conversion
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

  // Canvas units to window pixels for this window. Tests destroy the canvas and tap on afterwards: then
  // the points convert as the canvas last did (it is gone, and so is its memory).
  glm::vec2 Px(glm::vec2 canvasPoint) const {
    if (!canvasLife_.expired()) {
      lastScaling_ = canvas->Scaling();
      lastWindowSize_ = canvas->WindowSize();
    }
    return CanvasToWindow(canvasPoint, lastScaling_, lastWindowSize_);
  }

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

 private:
  std::weak_ptr<const void> canvasLife_;
  mutable CanvasScaling lastScaling_;
  mutable glm::vec2 lastWindowSize_{0.0f};
};

}  // namespace platform::testkit
