#pragma once
// Toast: a short message on a dark pill low on the screen, above the game's screens and clear of the
// banner, for a moment (2.5 s of real time, so also over the pause overlay or a stopped clock). It tells
// the player why a press did nothing: a rewarded video that ended without a reward, a purchase without
// enough gold. It takes no taps and outlives scene loads (a failed skip reloads the level). A newer
// message replaces the one shown.
#include "platform/runtime/Component.h"

#include <string>

namespace platform {
class Engine;
class GameObject;
class Text;
}  // namespace platform

namespace emberfrost {

class Toast : public platform::Component {
 public:
  static constexpr float kShowSeconds = 2.5f;  // [s] real time

  // Shows `text` on the engine's toast, made on first use.
  static Toast& Show(platform::Engine& engine, const std::string& text);
  // The engine's toast, if one was ever shown.
  static Toast* Find(platform::Engine& engine);

  bool IsShown() const;
  const std::string& GetText() const;

 protected:
  void Update() override;

 private:
  platform::GameObject* pill_ = nullptr;
  platform::Text* text_ = nullptr;
  double hideAt_ = 0.0;  // [s] real time
};

}  // namespace emberfrost
