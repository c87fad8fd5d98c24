#include "ui/HudWidgets.h"

#include "core/GameData.h"
#include "ui/GamePanel.h"
#include "match/ILevelObjects.h"
#include "match/IPlayerControl.h"
#include "platform/anim/Animator.h"
#include "platform/camera/CameraSystem.h"
#include "platform/indicators/OffScreenIndicators.h"
#include "platform/runtime/Engine.h"
#include "platform/text/StringTable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

namespace emberfrost {

std::string FormatTimerText(int seconds) {
  // "0:00": the last two digits after the colon, at least one before it.
  const long long magnitude = std::llabs(static_cast<long long>(seconds));
  return fmt::format("{}{}:{:02}", seconds < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}

// ---------------------------------------------------------------------------------------------
// UITimer

void UITimer::Initialize(const GameData& data, bool isBonusLevel) {
  gameData = &data;
  SetRemainingTime(isBonusLevel ? data.bonusTime : data.gameTime);
}

void UITimer::SetRemainingTime(int time) {
  if (text) text->SetText(FormatTimerText(time));
  if (!animator || !gameData) return;
  // Only these two exact values switch the alert; any other time leaves it as it was.
  if (time == gameData->alertTime)
    animator->SetBool(kAlertParameter, true);
  else if (time == 0)
    animator->SetBool(kAlertParameter, false);
}

void UITimer::Bonus() {
  if (animator) animator->SetTrigger(kIncreaseTrigger);
}

// ---------------------------------------------------------------------------------------------
// BonusTimeText

void BonusTimeText::Awake() {
  if (!text) text = Object().GetComponent<platform::WorldText>();
}

void BonusTimeText::SetText(int time) {
  if (text) text->SetText(platform::Tr(GetEngine(), "hud.bonus_time", {{"seconds", time}}));
  platform::GameObject* self = &Object();
  GetEngine().Tweens().DelayedCall(kShowTime, [self] { self->SetActive(false); })->SetLink(LifeToken());
}

// ---------------------------------------------------------------------------------------------
// CountdownPanel

void CountdownPanel::OnEnable() {
  // Reset before the routine starts: a finished run leaves 0, which would end Count's loop at
  // once.
  time = kStartTime;
  StartRoutine(Count());
  ShowTime();
}

platform::Routine CountdownPanel::Count() {
  while (time > 0) {
    co_await platform::WaitSeconds{1.0f};
    --time;
    ShowTime();
  }
}

void CountdownPanel::ShowTime() {
  if (timeText) timeText->SetText(std::to_string(time));
}

// ---------------------------------------------------------------------------------------------
// MoveHint

const char* MoveHint::TextKey(platform::InputDevice device) {
  switch (device) {
    case platform::InputDevice::Keyboard: return "hud.keys_to_move";
    case platform::InputDevice::Controller: return "hud.stick_to_move";
    case platform::InputDevice::Pointer: break;
  }
  return "hud.drag_to_move";
}

void MoveHint::OnEnable() { Show(GetEngine().GetInput().LastDevice()); }

void MoveHint::Update() {
  const platform::Input& input = GetEngine().GetInput();
  if (!shown_ || input.LastDevice() != device_ || input.MovementKeyLabels() != keys_) Show(input.LastDevice());
}

void MoveHint::Show(platform::InputDevice device) {
  device_ = device;
  keys_ = GetEngine().GetInput().MovementKeyLabels();
  shown_ = true;
  if (text) text->SetText(platform::Tr(GetEngine(), TextKey(device), {{"keys", keys_}}));
}

// ---------------------------------------------------------------------------------------------
// TutorialPanel

void TutorialPanel::Show(GameMode taughtSide) {
  Object().SetActive(true);
  if (cam) cam->Layout();  // the buttons' places are read before the frame's layout
  platform::RectTransform* button = taughtSide == GameMode::ICE ? iceButton : fireButton;
  if (!button) return;
  const glm::vec2 buttonPoint = button->CanvasPosition();
  if (handParent) handParent->SetCanvasPosition(buttonPoint + glm::vec2(0.0f, -kHandDrop));
  if (circleMaterial && cam) {
    const glm::vec2 viewport = cam->CanvasToViewport(buttonPoint);
    circleMaterial->SetVector(kCenterProperty, glm::vec4(viewport, 0.0f, 0.0f));
  }
}

// ---------------------------------------------------------------------------------------------
// OffScreenIndicatorIcon

void OffScreenIndicatorIcon::Start() {
  if (!rectTransform) rectTransform = Object().GetComponent<platform::RectTransform>();
}

void OffScreenIndicatorIcon::LateUpdate() {
  // glm takes w first, so this is the identity rotation.
  if (rectTransform) rectTransform->GetTransform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void SteeringHintSpot::LateUpdate() {
  // Where the hint stands is only seen: its pictures and text let taps through.
  if (!GetEngine().IsDrawing()) return;
  auto* rect = Object().GetComponent<platform::RectTransform>();
  const auto* camera = GetEngine().GetService<platform::CameraSystem>();
  if (!rect || !canvas || !camera || spots.empty()) return;
  // What must stay in sight, in canvas units: the player's character and the candles on screen.
  std::vector<glm::vec2> points;
  auto add = [&](const glm::vec3& world) {
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    if (screen.z > 0.0f) points.push_back(canvas->WindowToCanvas(glm::vec2(screen)));
  };
  if (IPlayerControl* player = GetEngine().FindObjectOfType<IPlayerControl>())
    add(player->PlayerTransform().Position());
  for (ICandle* candle : GetEngine().FindObjectsOfType<ICandle>())
    if (auto* component = dynamic_cast<platform::Component*>(candle)) add(component->GetTransform().Position());
  const glm::vec2 at = rect->AnchoredPosition();
  const platform::UiRect box = rect->CanvasRect();
  const float grow = std::max(clearance, 0.0f);
  size_t best = current_ < spots.size() ? current_ : 0;
  int bestCovered = -1;
  for (size_t i = 0; i < spots.size(); ++i) {
    const glm::vec2 shift = spots[i] - at;
    const glm::vec2 lo = box.min + shift - glm::vec2(grow), hi = box.max + shift + glm::vec2(grow);
    int covered = 0;
    for (const glm::vec2& p : points) covered += (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y) ? 1 : 0;
    if (bestCovered < 0 || covered < bestCovered) {
      best = i;
      bestCovered = covered;
    }
    if (covered == 0) break;
  }
  if (best != current_ || at != spots[best]) rect->SetAnchoredPosition(spots[best]);
  current_ = best;
}

void CounterSeeThrough::LateUpdate() {
  if (!GetEngine().IsDrawing()) return;  // the counters' opacity is only seen
  const auto* camera = GetEngine().GetService<platform::CameraSystem>();
  if (!canvas || !camera) return;
  // Every character's box on the canvas.
  std::vector<std::pair<glm::vec2, glm::vec2>> bodies;
  for (platform::IndicatorTarget* marker : GetEngine().FindObjectsOfType<platform::IndicatorTarget>()) {
    const glm::vec3 base = marker->GetTransform().Position();
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    bool any = false;
    for (float y : {0.0f, bodyHeight})
      for (float x : {-bodyRadius, bodyRadius}) {
        const glm::vec3 screen = camera->WorldToScreenPoint(base + glm::vec3(x, y, 0.0f));
        if (screen.z <= 0.0f) continue;
        const glm::vec2 at = canvas->WindowToCanvas(glm::vec2(screen));
        lo = glm::min(lo, at);
        hi = glm::max(hi, at);
        any = true;
      }
    if (any) bodies.emplace_back(lo, hi);
  }
  const float step = GetEngine().GetTime().unscaledDeltaTime / std::max(fadeTime, 1e-3f) * (1.0f - seeThrough);
  for (CandleCounter* counter : counters) {
    if (!counter) continue;
    bool under = false;
    for (const auto& [lo, hi] : bodies) under = under || counter->Covers(lo, hi);
    const float wanted = under ? seeThrough : 1.0f;
    counter->opacity = wanted < counter->opacity ? std::max(wanted, counter->opacity - step)
                                                 : std::min(wanted, counter->opacity + step);
  }
}

}  // namespace emberfrost
