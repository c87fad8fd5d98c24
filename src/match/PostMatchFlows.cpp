#include "match/PostMatchFlows.h"
#include "platform/text/StringTable.h"

#include "core/ApplicationManager.h"
#include "core/GameMode.h"
#include "match/GameController.h"
#include "match/IAnalytics.h"
#include "match/ICosmeticCatalogue.h"
#include "match/IGoldIncome.h"
#include "match/IPostMatchScreens.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"

#include <memory>
#include <utility>

namespace emberfrost {

void PostMatchFlows::ResolveCollaborators() {
  if (resolved_) return;
  resolved_ = true;
  platform::Engine& engine = GetEngine();
  if (!c_.catalogue) c_.catalogue = Object().GetComponent<ICosmeticCatalogue>();
  if (!c_.ads) c_.ads = engine.FindObjectOfType<IAds>();
  if (!c_.feedback) c_.feedback = engine.FindObjectOfType<IFeedback>(true);
  if (!c_.goldIncome) c_.goldIncome = engine.FindObjectOfType<IGoldIncome>(true);
  if (!c_.analytics) c_.analytics = engine.FindObjectOfType<IAnalytics>();
  if (!c_.profile) c_.profile = GetEngine().GetService<ApplicationManager>();
  if (!c_.screens) platform::LogError("PostMatchFlows: there are no screens; every step goes on at once");
  if (!c_.catalogue) platform::LogWarn("PostMatchFlows: there is no cosmetic catalogue; no trail or skin offers");
  if (!c_.profile) platform::LogError("PostMatchFlows: there is no profile; the level sequence does not move");
}

// ---------------------------------------------------------------------------------------------
// Success chain

void PostMatchFlows::ShowSuccessFlow(GameController& match) {
  ResolveCollaborators();
  // One success chain per component, whether it was asked for after a win or by a paid skip. The
  // second request returns before match_ is replaced.
  if (winShown_) {
    platform::LogWarn("PostMatchFlows: the success chain was asked for twice; the first one runs");
    return;
  }
  winShown_ = true;
  // Kept as a plain pointer and read by callbacks much later, so the match must outlive the chain.
  match_ = &match;
  platform::LogInfo(std::string("PostMatchFlows: success chain for level ") + std::to_string(match.level()) +
                    (match.isBonusLevel() ? ", a bonus level" : "") +
                    (match.collectedTrailInLevel() ? ", a trail picked up" : ""));
  std::weak_ptr<const void> alive = LifeToken();
  auto onClose = [this, alive] {
    // The token is tested first because winClosed_ belongs to this component and must not be read
    // once it is gone. The flag then lets a repeated close through only once.
    if (alive.expired() || winClosed_) return;
    winClosed_ = true;
    if (match_->isBonusLevel())
      ShowBonusGold();
    else
      ShowCustomizationProgress();
  };
  if (c_.screens)
    c_.screens->ShowYouWin(onClose);
  else
    onClose();
}

void PostMatchFlows::ShowBonusGold() {
  // This step can be called from outside, hence the test for a match. A second call leaves the
  // running offer alone.
  if (bonus_ != StepState::Idle || !match_) return;
  bonus_ = StepState::Offering;
  // With 12 coins collected the offer is 36. Accepting adds those 36 to the 12 already stored, so
  // the level brings 48.
  const int offer = match_->collectedGold() * kBonusGoldFactor;
  std::weak_ptr<const void> alive = LifeToken();
  auto accept = [this, alive] {
    if (!alive.expired()) OnBonusAccepted();
  };
  auto decline = [this, alive] {
    if (!alive.expired()) OnBonusDeclined();
  };
  if (c_.screens)
    c_.screens->ShowBonusGold(offer, accept, decline);
  else
    decline();
}

void PostMatchFlows::OnBonusAccepted() {
  if (bonus_ != StepState::Offering) return;  // locked while asking, and spent once answered
  // Set before the request, because the answer may arrive before RequestRewarded returns; set
  // afterwards it would overwrite Done.
  bonus_ = StepState::Pending;
  RequestRewarded(kBonusGoldPlacement, [this](AdResults result) {
    if (result != AdResults::Success) {
      FinishBonus();
      return;
    }
    // The coins were stored when the level was won; the bonus comes on top, stored at once.
    match_->AddBonusGold(match_->collectedGold() * kBonusGoldFactor);
    // The animation outlasts this callback, so it needs its own check. The step stays Pending
    // until the coins have landed, which keeps both buttons locked.
    std::weak_ptr<const void> alive = LifeToken();
    AnimateGoldIncome([this, alive] {
      if (alive.expired()) return;
      if (c_.screens) {
        c_.screens->HideBonusGoldRewardedButton();
        c_.screens->SetGold(match_->gold());
      }
      FinishBonus();
    });
  });
}

void PostMatchFlows::OnBonusDeclined() {
  if (bonus_ != StepState::Offering) return;
  FinishBonus();
}

void PostMatchFlows::FinishBonus() {
  // Both the declined and the paid path end here; the test keeps the chain from moving on twice.
  if (bonus_ == StepState::Done) return;
  bonus_ = StepState::Done;
  ShowCustomizationProgress();
}

void PostMatchFlows::ShowCustomizationProgress() {
  if (match_ && match_->collectedTrailInLevel()) {
    std::weak_ptr<const void> alive = LifeToken();
    ShowTrailCollected([this, alive] {
      if (!alive.expired()) ShowSkinProgress();
    });
  } else {
    ShowSkinProgress();
  }
}

void PostMatchFlows::ShowTrailCollected(std::function<void()> onComplete) {
  // A repeated call drops its onComplete without calling it, so the chain cannot fork into two.
  if (trail_ != StepState::Idle) return;
  ResolveCollaborators();
  // A missing catalogue and a catalogue with nothing to offer are treated alike: the step is Done
  // and onComplete runs before this method returns.
  const TrailItemData* offer = c_.catalogue ? c_.catalogue->GetTrailOffer() : nullptr;
  if (!offer) {
    // Every trail is owned already: nothing to offer, the chain goes on.
    trail_ = StepState::Done;
    if (onComplete) onComplete();
    return;
  }
  trail_ = StepState::Offering;
  std::weak_ptr<const void> alive = LifeToken();
  auto accept = [this, alive, onComplete](const TrailItemData& item) {
    if (!alive.expired()) OnTrailAccepted(item, onComplete);
  };
  auto decline = [this, alive, onComplete] {
    if (!alive.expired()) OnTrailDeclined(onComplete);
  };
  if (c_.screens)
    c_.screens->ShowTrailOffer(*offer, accept, decline);
  else
    decline();
}

void PostMatchFlows::OnTrailAccepted(const TrailItemData& item, std::function<void()> onComplete) {
  if (trail_ != StepState::Offering) return;
  trail_ = StepState::Pending;
  // The item is captured by copy, since the answer can come long after the caller's reference was
  // valid.
  RequestRewarded(kTrailUnlockPlacement, [this, item, onComplete = std::move(onComplete)](AdResults result) {
    trail_ = StepState::Done;
    if (result == AdResults::Success) {
      PlayHaptic(HapticType::Success);
      if (c_.catalogue) c_.catalogue->PurchaseTrail(item);
    }
    // Runs for every result, after the purchase, so the skin step sees the catalogue with the new
    // trail.
    if (onComplete) onComplete();
  });
}

void PostMatchFlows::OnTrailDeclined(const std::function<void()>& onComplete) {
  if (trail_ != StepState::Offering) return;
  trail_ = StepState::Done;
  if (onComplete) onComplete();
}

void PostMatchFlows::ShowSkinProgress() {
  // Also protects the level count: a second entry returns before LevelCompleted is reached.
  if (skin_ != StepState::Idle) return;
  ResolveCollaborators();
  skin_ = StepState::Offering;
  // The only place where a completed level is counted; the progress is measured with the advanced level.
  LevelCompleted();
  // Stays empty without a catalogue, which the screens take as no skin left to work towards.
  std::optional<LevelProgressData> progress;
  if (c_.catalogue) progress = c_.catalogue->GetCurrentProgress();
  std::weak_ptr<const void> alive = LifeToken();
  auto purchase = [this, alive](const SkinItemData& item) {
    if (!alive.expired()) OnSkinPurchase(item);
  };
  auto close = [this, alive] {
    if (!alive.expired()) OnSkinProgressClosed();
  };
  if (c_.screens)
    c_.screens->ShowSkinProgress(progress, purchase, close);
  else
    close();
}

void PostMatchFlows::OnSkinPurchase(const SkinItemData& item) {
  if (skin_ != StepState::Offering) return;
  skin_ = StepState::Pending;
  RequestRewarded(kSkinUnlockPlacement, [this, item](AdResults result) {
    // From here the progress screen's close button does nothing, so after a purchase only closing
    // the shop moves on.
    skin_ = StepState::Done;
    if (result != AdResults::Success || !c_.catalogue) {
      PlayNextLevel();
      return;
    }
    // True marks the skin as paid by the advertisement, so no gold is taken.
    c_.catalogue->PurchaseSkin(item, true);
    PlayHaptic(HapticType::Success);
    std::weak_ptr<const void> alive = LifeToken();
    auto closed = [this, alive] {
      if (!alive.expired()) OnShopClosed();
    };
    if (c_.screens)
      c_.screens->OpenShop(closed);
    else
      closed();
  });
}

void PostMatchFlows::OnSkinProgressClosed() {
  if (skin_ != StepState::Offering) return;
  skin_ = StepState::Done;
  PlayNextLevel();
}

void PostMatchFlows::OnShopClosed() {
  // The skin step is already Done when the shop opens, so its state cannot catch a second close;
  // this flag does.
  if (shopClosed_) return;
  shopClosed_ = true;
  PlayNextLevel();
}

// ---------------------------------------------------------------------------------------------
// Fail chain

namespace {
// What the fail panel says under its title for each way of losing.
std::string LossReasonLine(platform::Engine& engine, GameController::LoseGameReason reason) {
  switch (reason) {
    case GameController::LoseGameReason::Frozen: return platform::Tr(engine, "fail.reason_frozen");
    case GameController::LoseGameReason::Timeout: return platform::Tr(engine, "fail.reason_timeout");
    case GameController::LoseGameReason::AllLit: return platform::Tr(engine, "fail.reason_all_lit");
  }
  return "";
}

// And the icon over its title (the interface's icon set): the clock that ran out, the freeze, the flames.
int LossReasonIcon(GameController::LoseGameReason reason) {
  switch (reason) {
    case GameController::LoseGameReason::Frozen: return PostMatchFlows::kFailIconFrozen;
    case GameController::LoseGameReason::Timeout: return PostMatchFlows::kFailIconTimeout;
    case GameController::LoseGameReason::AllLit: return PostMatchFlows::kFailIconAllLit;
  }
  return PostMatchFlows::kFailIconFrozen;
}
}  // namespace

void PostMatchFlows::ShowFailFlow(GameController& match) {
  ResolveCollaborators();
  if (fail_ != StepState::Idle) {
    platform::LogWarn("PostMatchFlows: the fail chain was asked for twice; the first one runs");
    return;
  }
  match_ = &match;
  fail_ = StepState::Offering;
  std::weak_ptr<const void> alive = LifeToken();
  auto restart = [this, alive] {
    if (!alive.expired()) OnRestart();
  };
  auto skip = [this, alive] {
    if (!alive.expired()) OnSkip();
  };
  if (c_.screens) {
    c_.screens->SetFailReason(LossReasonLine(GetEngine(), match.loseGameReason()),
                              LossReasonIcon(match.loseGameReason()));
    c_.screens->ShowFailPanel(restart, skip);
  } else
    restart();
}

void PostMatchFlows::OnRestart() {
  if (fail_ != StepState::Offering) return;
  fail_ = StepState::Done;
  LevelFailed();
}

void PostMatchFlows::OnSkip() {
  if (fail_ != StepState::Offering) return;
  fail_ = StepState::Pending;
  RequestRewarded(kSkipLevelPlacement, [this](AdResults result) {
    fail_ = StepState::Done;
    if (result != AdResults::Success) {
      LevelFailed();
      return;
    }
    PlayHaptic(HapticType::Success);
    if (c_.analytics) c_.analytics->TrackLevelComplete(match_->level(), GameModeName(match_->gameMode()), "");
    if (c_.screens) c_.screens->HideFailPanel();
    // The level is not counted here: the success chain does that in its skin step, as after a real
    // win.
    ShowSuccessFlow(*match_);
  });
}

// ---------------------------------------------------------------------------------------------
// Helpers

void PostMatchFlows::RequestRewarded(const char* placement, std::function<void(AdResults)> then) {
  if (!c_.ads) {
    platform::LogWarn(std::string("PostMatchFlows: there is no advertisement manager; \"") + placement +
                      "\" is answered Fail");
    // Answers before returning, so callers must have set their step state already.
    then(AdResults::Fail);
    return;
  }
  std::weak_ptr<const void> alive = LifeToken();
  // Callbacks passed as `then` may use this component freely, because the token is tested here for
  // all of them.
  c_.ads->ShowRewarded(placement, [alive, then = std::move(then)](AdResults result) {
    if (!alive.expired()) then(result);
  });
}

void PostMatchFlows::PlayHaptic(HapticType type) {
  if (c_.feedback) c_.feedback->PlayHaptic(type);
}

void PostMatchFlows::AnimateGoldIncome(std::function<void()> onComplete) {
  if (c_.goldIncome) {
    c_.goldIncome->AnimateGoldIncome(std::move(onComplete));
    return;
  }
  // Without the feedback controller's coins the chain keeps the animation's pulse and its length.
  if (!warnedNoGoldIncome_) {
    platform::LogWarn("PostMatchFlows: there is no gold-income animation; waiting its 2 s without coins");
    warnedNoGoldIncome_ = true;
  }
  PlayHaptic(HapticType::Success);
  // The link ties the delay to this component's life.
  GetEngine().Tweens().DelayedCall(IGoldIncome::kDuration, std::move(onComplete))->SetLink(LifeToken());
}

void PostMatchFlows::LevelCompleted() {
  if (c_.profile) c_.profile->LevelCompleted();
}

// End of the success chain, reached from a closed progress screen, an unpaid skin offer or a
// closed shop.
void PostMatchFlows::PlayNextLevel() {
  if (c_.profile) c_.profile->PlayNextLevel();
}

void PostMatchFlows::LevelFailed() {
  if (c_.profile) c_.profile->LevelFailed();
}

}  // namespace emberfrost
