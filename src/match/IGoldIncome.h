#pragma once
// What the post-match flows need of the feedback controller (FxController) beyond IFeedback: the
// gold-income animation after a paid bonus (the income sound, a success pulse, coins flying to the gold
// counter), which calls `onComplete` 2 s of game time after it started.
#include <functional>

namespace emberfrost {

class IGoldIncome {
 public:
  virtual ~IGoldIncome() = default;
  static constexpr float kDuration = 2.0f;  // [s] game time until onComplete
  virtual void AnimateGoldIncome(std::function<void()> onComplete) = 0;
};

}  // namespace emberfrost
