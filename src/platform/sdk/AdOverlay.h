#pragma once
// AdOverlay: the ad network's screen in the window, built from interface widgets on a kept canvas
// above every other: a full-screen ad ("Advertisement", what kind, a countdown, Close once it has run,
// Skip while it may be skipped, a "Learn more" link that counts as a click) and a banner strip at the
// bottom. It follows the network's state each late frame; its buttons call Close, Skip and Click.
// While the full-screen ad is up it takes every tap, so nothing behind it can be pressed.
#include "platform/runtime/Component.h"

namespace platform {

class AdNetwork;
class Button;
class Canvas;
class GameObject;
class Panel;
class Text;

class AdOverlay : public Component {
 public:
  static constexpr int kSortingOrder = 1000;  // above every game canvas

  // Creates the overlay's kept object under its own canvas.
  static AdOverlay& Create(Engine& engine, AdNetwork& network);

  GameObject& Screen() const { return *screen_; }
  GameObject& Banner() const { return *banner_; }
  Button& CloseButton() const { return *close_; }
  Button& SkipButton() const { return *skip_; }
  Button& LearnMoreButton() const { return *learnMore_; }
  const Text& Countdown() const { return *countdown_; }

  // Follows the network's state now (each late frame, and from the network while the ad pauses the game).
  void Refresh();

 protected:
  void LateUpdate() override;

 private:
  AdNetwork* network_ = nullptr;
  GameObject* screen_ = nullptr;
  GameObject* banner_ = nullptr;
  Text* kind_ = nullptr;
  Text* countdown_ = nullptr;
  Button* close_ = nullptr;
  Button* skip_ = nullptr;
  Text* skipLabel_ = nullptr;
  Button* learnMore_ = nullptr;
};

}  // namespace platform
