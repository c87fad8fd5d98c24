#pragma once
// What the post-match flows need of the screen controller (UIController): the result panels, the offer
// screens, the shop and the gold label. Every callback is a plain callable; a missing one is skipped by the
// screens.
#include "core/ShopData.h"

#include <functional>
#include <optional>
#include <string>

namespace emberfrost {

class IPostMatchScreens {
 public:
  using Callback = std::function<void()>;
  using SkinCallback = std::function<void(const SkinItemData&)>;
  using TrailCallback = std::function<void(const TrailItemData&)>;

  virtual ~IPostMatchScreens() = default;

  // The win screen: hides itself after 2 s, then calls onClose.
  virtual void ShowYouWin(Callback onClose) = 0;
  // The triple-gold offer; its decline button shows after 3 s.
  virtual void ShowBonusGold(int goldCount, Callback onRewarded, Callback onClose) = 0;
  virtual void HideBonusGoldRewardedButton() = 0;
  virtual void SetGold(int gold) = 0;
  virtual void ShowTrailOffer(const TrailItemData& trailItemData, TrailCallback onRewarded, Callback onClose) = 0;
  // `progressData` is none when no skin is left to work towards.
  virtual void ShowSkinProgress(const std::optional<LevelProgressData>& progressData, SkinCallback onPurchase,
                                Callback onClose) = 0;
  virtual void OpenShop(Callback onClose) = 0;
  virtual void ShowFailPanel(Callback onRestart, Callback onSkip) = 0;
  // The line under the fail panel's title that says why the level was lost, and the icon over it (an
  // index of the interface's icon set: a clock for the time, a snowflake for the freeze); set before
  // the panel shows.
  virtual void SetFailReason(const std::string& /*line*/, int /*icon*/) {}
  virtual void HideFailPanel() = 0;
};

}  // namespace emberfrost
