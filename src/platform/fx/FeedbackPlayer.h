#pragma once
// FeedbackPlayer: a content-authored set of effects played and stopped with one call each.
//
//   auto& fb = character.AddComponent<platform::FeedbackPlayer>();
//   fb.effects = platform::ParseFeedbackEffects(content.Load("fx/freeze.json")["effects"]);
//   fb.Initialize();      // resolves targets once; reports bad references
//   fb.PlayFeedbacks();
//
// Effect kinds and what Play / Stop do:
//   Sound        play the group (not positioned, at the target's position, or following the target)
//                through the AudioManager service / stop that group's sounds started by this player
//   Particles    play the target's particle system with its children, or emit `count` at once /
//                stop emitting (live particles fade)
//   Animation    set the trigger `name` on the target's Animator (on it or below it) / reset it
//   ScalePunch   punch the target's scale by `punch` (a fraction of its scale) over `duration`,
//                springing back / kill the punch and restore the scale
//   Vibration    play the preset `name` through the Haptics service / stop the vibration
// Each effect may wait `delay` seconds (game time) before it plays; Stop cancels what is waiting.
// Targets are paths from the player's object: "" the object itself, "Model/Sparks" a descendant,
// "../" climbs to the parent first. A target that cannot be found, or lacks the component the effect
// needs, is reported once by Initialize (naming the object and the effect) and the effect is skipped.
// Playing before Initialize initialises first.
#include "platform/runtime/Component.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {

class JsonCursor;
class ParticleSystem;
class Animator;
class Transform;
class Tween;

struct FeedbackEffect {
  enum class Kind { Sound, Particles, Animation, ScalePunch, Vibration };
  enum class SoundMode { Unpositioned, AtTarget, FollowTarget };
  Kind kind = Kind::Sound;
  std::string name;    // sound group, animation trigger or vibration preset
  std::string target;  // path from the player's object ("" = itself)
  float delay = 0.0f;  // [s] >= 0
  SoundMode soundMode = SoundMode::Unpositioned;
  int count = 0;           // Particles: > 0 emits that many now, 0 plays the system
  glm::vec3 punch{0.2f};   // ScalePunch: fraction of the scale added at the peak
  float duration = 0.25f;  // [s] > 0, ScalePunch
  int vibrato = 2;         // ScalePunch: swings before it settles, >= 1
};

// [{"kind": "sound", "name": "freeze", "mode": "at"}, {"kind": "particles", "target": "Burst", "count": 20},
//  {"kind": "animation", "name": "Attack", "target": "Model"}, {"kind": "punch", "punch": 0.3, "duration": 0.2},
//  {"kind": "vibration", "name": "Light", "delay": 0.1}]
// "punch" may be a number (all axes) or [x, y, z]; "mode" is "none" (default), "at" or "follow".
std::vector<FeedbackEffect> ParseFeedbackEffects(const JsonCursor& cursor);

class FeedbackPlayer : public Component {
 public:
  FeedbackPlayer() = default;
  ~FeedbackPlayer() override;

  std::vector<FeedbackEffect> effects;

  void Initialize();
  void PlayFeedbacks();
  void StopFeedbacks();
  bool IsInitialized() const { return initialized_; }
  // Effects whose target was found (after Initialize).
  size_t ReadyEffectCount() const;

 protected:
  void OnDestroy() override;

 private:
  struct Resolved {
    GameObject* object = nullptr;
    std::weak_ptr<const void> life;
    ParticleSystem* particles = nullptr;
    Animator* animator = nullptr;
    std::weak_ptr<const void> componentLife;  // of the particle system or animator
    glm::vec3 baseScale{1.0f};
    bool ready = false;
    std::shared_ptr<Tween> pending;  // delayed play
    std::shared_ptr<Tween> punch;
  };
  GameObject* ResolvePath(const std::string& path) const;
  void PlayEffect(size_t index);
  void StopEffect(size_t index);
  static bool Alive(const Resolved& r) { return r.object && !r.life.expired(); }
  static bool ComponentAlive(const Resolved& r) { return Alive(r) && !r.componentLife.expired(); }

  std::vector<Resolved> resolved_;
  bool initialized_ = false;
};

}  // namespace platform
