#include "characters/NameText.h"

#include "characters/NameSource.h"
#include "platform/runtime/Engine.h"

#include "platform/ui/Graphics.h"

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

void NameText::LateUpdate() { FaceCamera(GetTransform()); }

void HelpBubble::LateUpdate() { FaceCamera(GetTransform()); }

}  // namespace emberfrost
