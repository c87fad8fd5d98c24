#include "ui/Toast.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/LayoutRules.h"
#include "platform/ui/RectTransform.h"

#include <memory>

namespace emberfrost {

namespace {
constexpr const char* kObjectName = "Toast";
}

Toast* Toast::Find(platform::Engine& engine) {
  platform::GameObject* root = engine.FindByName(kObjectName);
  return root ? root->GetComponent<Toast>() : nullptr;
}

Toast& Toast::Show(platform::Engine& engine, const std::string& text) {
  Toast* toast = Find(engine);
  if (!toast) {
    platform::GameObject& root = engine.CreateObject(kObjectName);
    engine.KeepAcrossLoads(root);
    auto& canvas = root.AddComponent<platform::Canvas>();
    canvas.sortingOrder = 900;  // over the game's screens, under the advertisement overlay
    // Above the banner strip and the menu's switches, below the middle of the screen.
    platform::GameObject& pill = engine.CreateObject("Pill", &root.GetTransform());
    auto& rect = pill.AddComponent<platform::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0.5f, 0.0f};
    rect.pivot = {0.5f, 0.5f};
    rect.sizeDelta = {900.0f, 110.0f};
    rect.SetAnchoredPosition({0.0f, 560.0f});
    // A landscape screen is lower: the pill stays between the steering hint's place and the middle.
    platform::RectLayout landscape = rect.Layout();
    landscape.anchoredPosition = {0.0f, 420.0f};
    rect.SetRule(std::make_shared<platform::LandscapeLayout>(rect.Layout(), landscape));
    auto& plate = pill.AddComponent<platform::Panel>();
    plate.colour = {0.05f, 0.06f, 0.12f, 0.88f};
    plate.cornerRadius = 55.0f;
    plate.outlineColour = {1.0f, 1.0f, 1.0f, 0.3f};
    plate.outlineWidth = 4.0f;
    plate.raycastTarget = false;
    platform::GameObject& line = engine.CreateObject("Text", &pill.GetTransform());
    auto& lineRect = line.AddComponent<platform::RectTransform>();
    lineRect.Stretch();
    lineRect.sizeDelta = {-50.0f, -20.0f};
    auto& label = line.AddComponent<platform::Text>();
    label.fontSize = 46.0f;
    label.bold = true;
    label.autoSize = true;
    label.raycastTarget = false;
    label.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    toast = &root.AddComponent<Toast>();
    toast->pill_ = &pill;
    toast->text_ = &label;
  }
  toast->text_->SetText(text);
  toast->pill_->SetActive(true);
  toast->hideAt_ = engine.GetTime().realTime + kShowSeconds;
  return *toast;
}

bool Toast::IsShown() const { return pill_ && pill_->ActiveInHierarchy(); }

const std::string& Toast::GetText() const { return text_->GetText(); }

void Toast::Update() {
  if (pill_->ActiveSelf() && GetEngine().GetTime().realTime >= hideAt_) pill_->SetActive(false);
}

}  // namespace emberfrost
