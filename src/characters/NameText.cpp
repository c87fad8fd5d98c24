#include "characters/NameText.h"

#include "characters/NameSource.h"
#include "platform/text/StringTable.h"
#include "platform/runtime/Engine.h"

#include <algorithm>
#include <memory>

namespace emberfrost {

namespace {
void FaceCamera(platform::Transform& t) { t.SetRotation(platform::EulerDegrees({NameText::kFacingPitch, 0.0f, 0.0f})); }
}  // namespace

platform::MaterialRef NameText::DefaultOutlineMaterial() {
  auto m = std::make_shared<platform::UiMaterial>();
  m->name = "NameOutline";
  m->look = platform::MaterialLook::Outline;
  m->tint = {1.0f, 0.85f, 0.2f, 1.0f};
  m->outlineColour = {0.3f, 0.12f, 0.02f, 1.0f};
  m->outlineWidth = 3.0f;
  return m;
}

void NameText::Awake() {
  worldText_ = Object().GetComponent<platform::WorldText>();
  // Taken before Show() can put the outline material in its place; otherwise the original would be
  // lost.
  if (worldText_) ownMaterial_ = worldText_->material;
  // Text set before waking was only stored, as there was no WorldText yet; this shows it.
  Show();
}

void NameText::SetName(bool isPlayer) {
  usesOutline_ = isPlayer;
  text_ = isPlayer ? platform::Tr(GetEngine(), kPlayerLabel) : NameSource::GetName(GetEngine());
  Show();
}

void NameText::SetText(std::string text) {
  text_ = std::move(text);
  Show();
}

void NameText::Show() {
  if (worldText_) {
    worldText_->SetText(text_);
    worldText_->colour = colour;
    worldText_->material = usesOutline_ ? outlineMaterial : ownMaterial_;
  }
}

void NameText::KeepClearOf(const platform::GameObject& bubble, float lift) {
  bubble_ = &bubble;
  lift_ = std::max(lift, 0.0f);
  // Call this while the label is at its normal height, since later lifts are measured from here.
  restPosition_ = GetTransform().LocalPosition();
}

// Where a label stands and how it turns is only ever drawn: while nothing is drawn (headless) it is left
// as it was, and placed again on the first frame drawn.
void NameText::LateUpdate() {
  if (!GetEngine().IsDrawing()) return;
  if (bubble_) {
    const bool bubbleShown = bubble_->ActiveSelf();
    // Set from the rest position, not added to the current one, so a lift of 0.5 stays 0.5 however
    // many frames pass.
    GetTransform().SetLocalPosition(restPosition_ + glm::vec3(0.0f, bubbleShown ? lift_ : 0.0f, 0.0f));
  }
  FaceCamera(GetTransform());
}

void HelpBubble::LateUpdate() {
  if (GetEngine().IsDrawing()) FaceCamera(GetTransform());
}

}  // namespace emberfrost
