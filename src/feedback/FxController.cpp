#include "feedback/FxController.h"

#include "core/GameSettings.h"
#include "platform/audio/AudioManager.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTweens.h"
#include "ui/HudWidgets.h"

#include <glm/common.hpp>

#include <memory>
#include <optional>
#include <utility>

namespace emberfrost {

namespace {

void PlaySound(platform::Engine& engine, const char* group) {
  if (auto* audio = engine.GetService<platform::AudioManager>()) audio->Play(group);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FxController

platform::FeedbackPlayer* FxController::PlayerFor(HapticType type) const {
  switch (type) {
    case HapticType::Success: return hapticSuccess;
    case HapticType::Fail: return hapticFail;
    case HapticType::Light: return hapticLight;
    case HapticType::Medium: return hapticMedium;
    case HapticType::Hard: return hapticHard;
  }
  return nullptr;  // a value outside the five kinds
}

void FxController::PlayHaptic(HapticType type) {
  // Without a settings component the switch reads as its default, on.
  if (const auto* settings = GetEngine().GetService<GameSettings>(); settings && !settings->isHapticOn()) return;
  const int value = static_cast<int>(type);
  if (value < 0 || value > static_cast<int>(HapticType::Hard)) return;
  if (platform::FeedbackPlayer* player = PlayerFor(type)) {
    player->PlayFeedbacks();
  } else {
    ReportMissing("haptics", "no feedback player is set for haptic type " + std::to_string(value) +
                                 "; pulses without a player are left out");
  }
}

void FxController::ShowBonusTime(glm::vec3 pos, int time) {
  if (!timeBonusPrefab) {
    ReportMissing("text", "the bonus-time template is not set; no bonus text is shown");
    return;
  }
  platform::GameObject& copy = GetEngine().Instantiate(timeBonusPrefab, &GetTransform(), "TimeBonus");
  // Set after parenting and as a world position, so the text appears at pos wherever the
  // controller itself stands.
  copy.GetTransform().SetPosition(pos);
  platform::LogDebug("FxController: bonus time +" + std::to_string(time) + " s shown");
  if (auto* text = copy.GetComponent<BonusTimeText>())
    text->SetText(time);
  else
    platform::LogError("FxController: the bonus-time template has no BonusTimeText");
}

void FxController::AnimateGoldIncome(std::function<void()> onComplete) {
  PlaySound(GetEngine(), kGoldIncomeSound);
  PlayHaptic(HapticType::Success);
  SpawnGolds();
  // This timer starts whatever SpawnGolds managed to do, so onComplete still comes when no coin
  // can fly.
  GetEngine()
      .Tweens()
      .CreateSequence()
      ->AppendInterval(kGoldIncomeDuration)
      ->AppendCallback([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
      })
      ->SetLink(LifeToken());  // a scene that is gone calls nothing back
}

void FxController::SpawnGolds() {
  if (!goldPrefab || !canvasTransform || !goldTarget) {
    ReportMissing("coins", "the gold template, its layer or its target is not set; no coins fly");
    return;
  }
  for (int i = 0; i < kGoldCount; ++i) {
    platform::GameObject& coin = GetEngine().Instantiate(goldPrefab, &canvasTransform->GetTransform(), "Gold");
    auto* flying = coin.GetComponent<FlyingGoldCoin>();
    if (!flying) {
      platform::LogError("FxController: the gold template has no FlyingGoldCoin");
      // Leaves the loop instead of trying the next coin, because every coin comes from the same
      // template and would fail with the same error.
      return;
    }
    // The target's world position is read anew for each coin.
    goldTarget->Sync();
    const glm::vec3 target = goldTarget->GetTransform().Position();
    flying->Fly(glm::vec2(target.x, target.y));
  }
}

void FxController::ReportMissing(const std::string& part, const std::string& message) {
  // insert reports true only the first time a key goes in, which limits each part to one line per
  // controller.
  if (reported_.insert(part).second) platform::LogError("FxController: " + message);
}

// ---------------------------------------------------------------------------------------------
// FlyingGoldCoin

void FlyingGoldCoin::Awake() {
  // Scale 0 hides the coin through its random delay and is the value from which the pop in Fly
  // grows.
  GetTransform().SetLocalScale(glm::vec3(0.0f));
  rect = Object().GetComponent<platform::RectTransform>();
}

void FlyingGoldCoin::Fly(glm::vec2 target) {
  platform::Engine& engine = GetEngine();
  platform::Random& random = engine.GetRandom();
  platform::TweenManager& tweens = engine.Tweens();

  // Every draw happens now, in this order.
  const float x0 = random.Range(-kStartSpread, kStartSpread);
  const float y0 = random.Range(-kStartSpread, kStartSpread);
  const float showDelay = random.Range(0.0f, kShowDelayMax);
  const float hold = random.Range(kHoldMin, kHoldMax);
  const float dx = random.Range(-kDriftMax, kDriftMax);
  const float dy = random.Range(-kDropMax, -kDropMin);
  const float flyTime = random.Range(kFlyMin, kFlyMax);

  if (rect) rect->SetAnchoredPosition({x0, y0});

  // The last leg lands exactly on the target: the position is interpolated from wherever the coin is when
  // the leg begins, and the end value is written as it stands rather than as start + (end - start).
  platform::Transform* transform = &GetTransform();
  const glm::vec3 end(target.x, target.y, 0.0f);
  auto legStart = std::make_shared<std::optional<glm::vec3>>();
  platform::TweenPtr flyLeg = tweens.To(
      [transform, end, legStart](float t) {
        if (!*legStart) *legStart = transform->Position();
        transform->SetPosition(t >= 1.0f ? end : glm::mix(**legStart, end, t));
      },
      0.0f, 1.0f, flyTime);
  flyLeg->SetTarget(transform)->SetLink(LifeToken());

  platform::GameObject* self = &Object();
  auto sequence = tweens.CreateSequence();
  sequence->AppendInterval(showDelay)
      ->Append(platform::TweenScale(tweens, *this, glm::vec3(1.0f), kPopTime)->SetEase(platform::Ease::OutBack))
      ->AppendInterval(hold);
  if (rect)
    sequence->Append(platform::TweenAnchoredPosition(tweens, *rect, {x0 + dx, y0 + dy}, kDropTime)
                         ->SetEase(platform::Ease::OutSine));
  else
    sequence->AppendInterval(kDropTime);
  sequence->Append(flyLeg)
      ->Append(platform::TweenScale(tweens, *this, glm::vec3(0.0f), kShrinkTime))
      ->AppendCallback([self, &engine] {
        PlaySound(engine, kVanishSound);
        self->SetActive(false);
      });
  sequence->SetLink(LifeToken());
}

}  // namespace emberfrost
