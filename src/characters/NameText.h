#pragma once
// NameText: the label over a character. SetName gives the player "YOU" with the outline material, and a
// computer character a bot name. The label faces the tilted camera: after every frame's updates its
// world rotation is 70 degrees about x. The text is shown through the WorldText on the same object.
// Over a frozen character it makes way for the help bubble (KeepClearOf). While the engine draws
// nothing the label is not placed (it is placed again on the first frame drawn).
#include "platform/runtime/Component.h"
#include "platform/ui/Graphics.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace emberfrost {

class NameText : public platform::Component {
 public:
  static constexpr float kFacingPitch = 70.0f;            // [deg] about x
  static constexpr const char* kPlayerLabel = "hud.you";  // key of the player's own label

  glm::vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};  // the labels' text colour
  // The player's label's material: gold text outlined in dark brown. The other labels keep the
  // material the text was made with.
  platform::MaterialRef outlineMaterial = DefaultOutlineMaterial();
  static platform::MaterialRef DefaultOutlineMaterial();

  // While `bubble` (the character's help bubble) shows, the label stands `lift` [m] >= 0 higher than
  // where it was when this was called, so the name reads above the bubble instead of across it.
  void KeepClearOf(const platform::GameObject& bubble, float lift);

  void SetName(bool isPlayer);
  void SetText(std::string text);  // content text (tutorial levels keep it)
  const std::string& Text() const { return text_; }
  bool UsesOutline() const { return usesOutline_; }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void Show();
  std::string text_;
  bool usesOutline_ = false;
  platform::WorldText* worldText_ = nullptr;
  platform::MaterialRef ownMaterial_;  // the text's material before the player's took its place
  const platform::GameObject* bubble_ = nullptr;
  float lift_ = 0.0f;
  glm::vec3 restPosition_{0.0f};  // [m] local, while no bubble shows
};

// HelpBubble: the call-for-help bubble over a frozen fire character; faces the camera like the
// name label. Shown and hidden by FireChar.
class HelpBubble : public platform::Component {
 protected:
  void LateUpdate() override;
};

}  // namespace emberfrost
