#include "characters/NameText.h"

#include "characters/NameSource.h"
#include "platform/runtime/Engine.h"

#if __has_include("platform/ui/Graphics.h")
#include "platform/ui/Graphics.h"
#define EMBERFROST_HAS_WORLD_TEXT 1
#endif

namespace emberfrost {

namespace {
void FaceCamera(platform::Transform& t) {
  t.SetRotation(platform::EulerDegrees({NameText::kFacingPitch, 0.0f, 0.0f}));
}
}  // namespace

void NameText::Awake() {
#ifdef EMBERFROST_HAS_WORLD_TEXT
  worldText_ = Object().GetComponent<platform::WorldText>();
#endif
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
#ifdef EMBERFROST_HAS_WORLD_TEXT
  if (auto* wt = static_cast<platform::WorldText*>(worldText_)) {
    wt->SetText(text_);
    wt->colour = usesOutline_ ? outlineColour : colour;
  }
#endif
}

void NameText::LateUpdate() { FaceCamera(GetTransform()); }

void HelpBubble::LateUpdate() { FaceCamera(GetTransform()); }

}  // namespace emberfrost
