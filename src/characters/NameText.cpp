#include "characters/NameText.h"

#include "characters/NameSource.h"
#include "platform/runtime/Engine.h"

#include "platform/ui/Graphics.h"

#include <algorithm>

namespace emberfrost {

namespace {
void FaceCamera(platform::Transform& t) {
  t.SetRotation(platform::EulerDegrees({NameText::kFacingPitch, 0.0f, 0.0f}));
}
}  // namespace

void NameText::Awake() {
  worldText_ = Object().GetComponent<platform::WorldText>();
  Show();
}

void NameText::SetName(bool isPlayer) {
  usesOutline_ = isPlayer;
  text_ = isPlayer ? std::string(kPlayerLabel) : NameSource::GetName(GetEngine());
  Show();
}

void NameText::SetText(std::string text) {
  text_ = std::move(text);
  Show();
}

void NameText::Show() {
  if (auto* wt = static_cast<platform::WorldText*>(worldText_)) {
    wt->SetText(text_);
    wt->colour = usesOutline_ ? outlineColour : colour;
  }
}

void NameText::KeepClearOf(const platform::GameObject& bubble, float lift) {
  bubble_ = &bubble;
  lift_ = std::max(lift, 0.0f);
  restPosition_ = GetTransform().LocalPosition();
}

// Where a label stands and how it turns is only ever drawn: while nothing is drawn (headless) it is left
// as it was, and placed again on the first frame drawn.
void NameText::LateUpdate() {
  if (!GetEngine().IsDrawing()) return;
  if (bubble_) {
    const bool bubbleShown = bubble_->ActiveSelf();
    GetTransform().SetLocalPosition(restPosition_ + glm::vec3(0.0f, bubbleShown ? lift_ : 0.0f, 0.0f));
  }
  FaceCamera(GetTransform());
}

void HelpBubble::LateUpdate() {
  if (GetEngine().IsDrawing()) FaceCamera(GetTransform());
}

}  // namespace emberfrost
