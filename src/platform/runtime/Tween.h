#pragma once
// Tweens and sequences on game time (default) or real time.
//
//   auto t = engine.Tweens().To([&](float v) { image.fill = v; }, 0.0f, 1.0f, 0.75f);
//   t->SetEase(Ease::OutQuad)->SetLink(component.LifeToken())->OnComplete([] { ... });
//   auto s = engine.Tweens().CreateSequence();
//   s->AppendInterval(0.5f)->Append(engine.Tweens().To(...))->AppendCallback([] { ... });
//
// A tween starts on the next tween update after it is created (or when its sequence reaches it),
// captures its start value then if it was made with a getter, and is removed when it completes or
// is killed. A tween linked to a life token is killed silently once the token expires, so it never
// writes into a destroyed component. Kill(target) kills every tween registered with that target.
// The default ease is OutQuad.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  OutBounce,
  InOutBounce,
  OutElastic
};
float Evaluate(Ease ease, float t);  // t in [0,1]; 0 -> 0 and 1 -> 1 for every ease

enum class LoopType { Restart, Yoyo };

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;

  std::shared_ptr<Tween> SetEase(Ease ease);
  std::shared_ptr<Tween> SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless
  std::shared_ptr<Tween> SetDelay(float seconds);
  std::shared_ptr<Tween> SetRealTime(bool realTime = true);  // ignore the time scale
  std::shared_ptr<Tween> SetTarget(const void* target);
  std::shared_ptr<Tween> SetLink(std::weak_ptr<const void> token);
  std::shared_ptr<Tween> OnComplete(std::function<void()> callback);

  void Kill() { killed_ = true; }
  bool IsActive() const { return !killed_ && !completed_; }
  bool IsComplete() const { return completed_; }
  float Duration() const { return duration_; }  // one loop, without delay
  // Total length inside a sequence (delay + all loops); infinite loops count once.
  float TotalDuration() const;

 protected:
  friend class TweenManager;
  friend class Sequence;
  // Applies the tween at local time t (seconds since its own start, delay excluded).
  void Goto(float t);
  virtual void Begin() {}
  virtual void Apply(float eased) = 0;
  // Advances by dt; returns true when complete.
  bool Advance(float dt);
  bool Expired() const { return linked_ && link_.expired(); }

  float duration_ = 0.0f;
  float delay_ = 0.0f;
  double elapsed_ = 0.0;
  Ease ease_ = Ease::OutQuad;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  bool realTime_ = false;
  bool begun_ = false;
  bool killed_ = false;
  bool completed_ = false;
  bool linked_ = false;
  bool inSequence_ = false;
  int loopIndex_ = 0;
  const void* target_ = nullptr;
  std::weak_ptr<const void> link_;
  std::function<void()> onComplete_;
};
using TweenPtr = std::shared_ptr<Tween>;

class Sequence : public Tween {
 public:
  std::shared_ptr<Sequence> Append(TweenPtr tween);
  std::shared_ptr<Sequence> Join(TweenPtr tween);  // starts with the last appended one
  std::shared_ptr<Sequence> Insert(float at, TweenPtr tween);
  std::shared_ptr<Sequence> AppendInterval(float seconds);
  std::shared_ptr<Sequence> AppendCallback(std::function<void()> callback);
  std::shared_ptr<Sequence> InsertCallback(float at, std::function<void()> callback);

 protected:
  void Begin() override {}
  void Apply(float eased) override;

 private:
  struct Entry {
    float start;
    TweenPtr tween;
    std::function<void()> callback;
    bool fired = false;
  };
  std::shared_ptr<Sequence> Self() { return std::static_pointer_cast<Sequence>(shared_from_this()); }
  std::vector<Entry> entries_;
  float lastStart_ = 0.0f;
  float lastTime_ = -1.0f;
  int lastLoop_ = 0;
};
using SequencePtr = std::shared_ptr<Sequence>;

class TweenManager {
 public:
  // Float tween from a fixed start value, or from the getter's value when it begins.
  TweenPtr To(std::function<void(float)> setter, float from, float to, float duration);
  TweenPtr To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
  TweenPtr To(std::function<void(glm::vec3)> setter, glm::vec3 from, glm::vec3 to, float duration);
  TweenPtr To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 to, float duration);
  TweenPtr To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 to, float duration);
  // A pure wait that fires OnComplete.
  TweenPtr DelayedCall(float seconds, std::function<void()> callback);
  SequencePtr CreateSequence();

  void Kill(const void* target);
  void KillAll();
  void Update(float gameDelta, float realDelta);
  size_t ActiveCount() const;

 private:
  TweenPtr Add(TweenPtr t);
  std::vector<TweenPtr> active_;
  std::vector<TweenPtr> added_;
};

}  // namespace platform
