#include "platform/runtime/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {
// [s] An end or start closer than this counts as reached.
constexpr float kEndEpsilon = 1e-5f;
}

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kPi = std::numbers::pi_v<float>;
  constexpr float c1 = 1.70158f;
  constexpr float c2 = c1 * 1.525f;
  constexpr float c3 = c1 + 1.0f;
  auto outBounce = [](float x) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (x < 1.0f / d1) return n1 * x * x;
    if (x < 2.0f / d1) {
      x -= 1.5f / d1;
      return n1 * x * x + 0.75f;
    }
    if (x < 2.5f / d1) {
      x -= 2.25f / d1;
      return n1 * x * x + 0.9375f;
    }
    x -= 2.625f / d1;
    return n1 * x * x + 0.984375f;
  };
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine: return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                      : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - outBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + outBounce(2.0f * t - 1.0f)) / 2.0f;
    case Ease::OutElastic: {
      if (t == 0.0f || t == 1.0f) return t;
      constexpr float c4 = (2.0f * kPi) / 3.0f;
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
    }
  }
  return t;
}

// ---------------------------------------------------------------------------------------------

TweenPtr Tween::SetEase(Ease ease) {
  ease_ = ease;
  return shared_from_this();
}
TweenPtr Tween::SetLoops(int loops, LoopType type) {
  loops_ = loops == 0 ? 1 : loops;
  loopType_ = type;
  return shared_from_this();
}
TweenPtr Tween::SetDelay(float seconds) {
  delay_ = std::max(0.0f, seconds);
  return shared_from_this();
}
TweenPtr Tween::SetRealTime(bool realTime) {
  realTime_ = realTime;
  return shared_from_this();
}
TweenPtr Tween::SetTarget(const void* target) {
  target_ = target;
  return shared_from_this();
}
TweenPtr Tween::SetLink(std::weak_ptr<const void> token) {
  link_ = std::move(token);
  linked_ = true;
  return shared_from_this();
}
TweenPtr Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return shared_from_this();
}

float Tween::TotalDuration() const { return delay_ + duration_ * static_cast<float>(std::max(1, loops_)); }

// Beyond the last loop it holds that loop's end: with 2 loops of 0.5 s, t = 1.0 gives loop 2,
// which is pulled back to loop 1 with local = 1. A zero duration goes straight to local = 1. Yoyo
// mirrors odd loops before easing, so the way back retraces the same curve and that example
// finishes at the start value. loopIndex_ is set before Apply because Sequence::Apply reads it.
void Tween::Goto(float t) {
  float local = 1.0f;
  int loop = 0;
  if (duration_ > 0.0f) {
    loop = static_cast<int>(std::floor(t / duration_));
    if (loops_ >= 0 && loop >= loops_) {
      loop = loops_ - 1;
      local = 1.0f;
    } else {
      local = (t - static_cast<float>(loop) * duration_) / duration_;
    }
  }
  if (loopType_ == LoopType::Yoyo && (loop % 2) == 1) local = 1.0f - local;
  loopIndex_ = loop;
  Apply(Evaluate(ease_, local));
}

bool Tween::Advance(float dt) {
  if (killed_ || completed_) return completed_;
  elapsed_ += dt;
  float t = static_cast<float>(elapsed_ - delay_);
  // Returning before Begin means a getter is read when the delay is over, not when it starts.
  if (t < 0.0f) return false;
  // Frame steps summed in floating point land a hair short of round ends: snap to the end.
  const float total = duration_ * static_cast<float>(loops_);
  const bool ends = loops_ >= 0 && t + kEndEpsilon >= total;
  if (ends) t = total;
  if (!begun_) {
    begun_ = true;
    Begin();
  }
  Goto(t);
  // The setter may have killed the tween during Goto; then it neither completes nor calls back.
  if (ends && !killed_) {
    completed_ = true;
    if (onComplete_) onComplete_();
  }
  return completed_;
}

// ---------------------------------------------------------------------------------------------

namespace {

template <typename V>
class ValueTween : public Tween {
 public:
  ValueTween(std::function<V()> getter, std::function<void(V)> setter, V from, V to, float duration)
      : getter_(std::move(getter)), setter_(std::move(setter)), from_(from), to_(to) {
    duration_ = std::max(0.0f, duration);
  }

 protected:
  void Begin() override {
    // Runs again on each new loop of an enclosing sequence, so the start value is then read
    // afresh.
    if (getter_) from_ = getter_();
  }
  void Apply(float eased) override {
    if (setter_) setter_(from_ + (to_ - from_) * eased);
  }

 private:
  std::function<V()> getter_;
  std::function<void(V)> setter_;
  V from_;
  V to_;
};

}  // namespace

std::shared_ptr<Sequence> Sequence::Append(TweenPtr tween) {
  const float start = duration_;
  return Insert(start, std::move(tween));
}

// lastStart_ moves only in Insert: after a 1 s tween appended at 0 and an interval of 0.5 s, a
// joined tween still starts at 0, while an appended one starts at 1.5.
std::shared_ptr<Sequence> Sequence::Join(TweenPtr tween) { return Insert(lastStart_, std::move(tween)); }

std::shared_ptr<Sequence> Sequence::Insert(float at, TweenPtr tween) {
  tween->inSequence_ = true;
  lastStart_ = at;
  // The length is taken now, so the child's delay and loops must be set before it is added; later
  // changes do not stretch the sequence.
  duration_ = std::max(duration_, at + tween->TotalDuration());
  entries_.push_back({at, std::move(tween), nullptr});
  return Self();
}

std::shared_ptr<Sequence> Sequence::AppendInterval(float seconds) {
  duration_ += std::max(0.0f, seconds);
  return Self();
}

std::shared_ptr<Sequence> Sequence::AppendCallback(std::function<void()> callback) {
  return InsertCallback(duration_, std::move(callback));
}

std::shared_ptr<Sequence> Sequence::InsertCallback(float at, std::function<void()> callback) {
  entries_.push_back({at, nullptr, std::move(callback)});
  duration_ = std::max(duration_, at);
  return Self();
}

void Sequence::Apply(float eased) {
  // A new loop rearms callbacks and children so that they can play again; killed children stay
  // killed.
  if (loopIndex_ != lastLoop_) {
    lastLoop_ = loopIndex_;
    for (auto& e : entries_) {
      e.fired = false;
      if (e.tween) {
        e.tween->begun_ = false;
        e.tween->completed_ = false;
      }
    }
  }
  // Entry times hold only under a linear ease. With OutQuad, a 2 s sequence would stand at 1.5 s
  // after 1 s.
  const float time = eased * duration_;
  // Index loop: a callback may append to this sequence.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (killed_) return;
    Entry& e = entries_[i];
    if (time + kEndEpsilon < e.start) continue;
    if (!e.tween) {
      if (!e.fired) {
        e.fired = true;
        // The callback may append an entry and reallocate entries_, so a copy is run and e is not
        // touched afterwards. Entries are visited in the order they were added, not by start time.
        auto callback = e.callback;
        callback();
      }
      continue;
    }
    Tween& child = *e.tween;
    if (child.killed_ || child.completed_ || child.Expired()) continue;
    // A child follows the sequence's clock; its own realTime_ and elapsed_ play no part here.
    const float childTime = time - e.start - child.delay_;
    if (childTime < 0.0f) continue;
    if (!child.begun_) {
      child.begun_ = true;
      child.Begin();
    }
    const float end = child.duration_ * static_cast<float>(std::max(1, child.loops_));
    const bool ends = childTime + kEndEpsilon >= end;
    child.Goto(ends ? end : childTime);
    if (ends) {
      child.completed_ = true;
      if (child.onComplete_) child.onComplete_();
    }
  }
}

// ---------------------------------------------------------------------------------------------

TweenPtr TweenManager::Add(TweenPtr t) {
  added_.push_back(t);
  return t;
}

TweenPtr TweenManager::To(std::function<void(float)> setter, float from, float to, float duration) {
  return Add(std::make_shared<ValueTween<float>>(nullptr, std::move(setter), from, to, duration));
}
TweenPtr TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
  return Add(std::make_shared<ValueTween<float>>(std::move(getter), std::move(setter), 0.0f, to, duration));
}
TweenPtr TweenManager::To(std::function<void(glm::vec3)> setter, glm::vec3 from, glm::vec3 to, float duration) {
  return Add(std::make_shared<ValueTween<glm::vec3>>(nullptr, std::move(setter), from, to, duration));
}
TweenPtr TweenManager::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 to,
                          float duration) {
  return Add(
      std::make_shared<ValueTween<glm::vec3>>(std::move(getter), std::move(setter), glm::vec3(0.0f), to, duration));
}
TweenPtr TweenManager::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 to,
                          float duration) {
  return Add(
      std::make_shared<ValueTween<glm::vec2>>(std::move(getter), std::move(setter), glm::vec2(0.0f), to, duration));
}

TweenPtr TweenManager::DelayedCall(float seconds, std::function<void()> callback) {
  auto t = std::make_shared<ValueTween<float>>(nullptr, nullptr, 0.0f, 0.0f, seconds);
  t->SetEase(Ease::Linear);
  t->OnComplete(std::move(callback));
  return Add(t);
}

// Fill the sequence before the next Update: while empty its duration is 0, so that update would
// complete and drop it.
SequencePtr TweenManager::CreateSequence() {
  auto s = std::make_shared<Sequence>();
  s->SetEase(Ease::Linear);
  Add(s);
  return s;
}

void TweenManager::Kill(const void* target) {
  // Tweens without a target hold null, so a null argument would otherwise kill all of them.
  if (!target) return;
  for (auto& t : active_)
    if (t->target_ == target) t->killed_ = true;
  for (auto& t : added_)
    if (t->target_ == target) t->killed_ = true;
}

void TweenManager::KillAll() {
  for (auto& t : active_) t->killed_ = true;
  for (auto& t : added_) t->killed_ = true;
}

void TweenManager::Update(float gameDelta, float realDelta) {
  if (!added_.empty()) {
    // New tweens join only here, before the loop. Those created by a callback during the loop wait
    // in added_ for the next update, so active_ never grows while it is being walked.
    for (auto& t : added_) active_.push_back(std::move(t));
    added_.clear();
  }
  for (size_t i = 0; i < active_.size(); ++i) {
    Tween& t = *active_[i];
    if (t.inSequence_ || t.killed_ || t.completed_) continue;
    // Checked before Advance, so neither the setter nor the completion callback runs once the
    // token is gone.
    if (t.Expired()) {
      t.killed_ = true;
      continue;
    }
    t.Advance(t.realTime_ ? realDelta : gameDelta);
  }
  std::erase_if(active_, [](const TweenPtr& t) { return t->inSequence_ || t->killed_ || t->completed_; });
}

// A sequence counts as one, whatever it contains, and tweens still waiting for their first update
// are included.
size_t TweenManager::ActiveCount() const {
  size_t n = 0;
  for (const auto& t : active_)
    if (!t->inSequence_ && !t->killed_ && !t->completed_) ++n;
  for (const auto& t : added_)
    if (!t->inSequence_ && !t->killed_) ++n;
  return n;
}

}  // namespace platform
