#include "platform/fx/FeedbackPlayer.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioManager.h"
#include "platform/content/Content.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/haptics/Haptics.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"

#include <cmath>
#include <fmt/format.h>
#include <glm/gtc/constants.hpp>

namespace platform {

namespace {

const char* KindName(FeedbackEffect::Kind kind) {
  switch (kind) {
    case FeedbackEffect::Kind::Sound: return "sound";
    case FeedbackEffect::Kind::Particles: return "particles";
    case FeedbackEffect::Kind::Animation: return "animation";
    case FeedbackEffect::Kind::ScalePunch: return "punch";
    case FeedbackEffect::Kind::Vibration: return "vibration";
  }
  // Reached only for a value outside the enumerators; the switch has no default.
  return "?";
}

}  // namespace

std::vector<FeedbackEffect> ParseFeedbackEffects(const JsonCursor& cursor) {
  std::vector<FeedbackEffect> out;
  for (const JsonCursor& e : cursor.Elements()) {
    FeedbackEffect fx;
    // Read before the other fields because it decides which of them are allowed.
    const std::string kind = e.Get<std::string>("kind", OneOf{"sound", "particles", "animation", "punch", "vibration"});
    fx.target = e.GetOr<std::string>("target", "");
    fx.delay = e.GetOr("delay", 0.0f, NonNegative);
    if (kind == "sound") {
      // The allowed names are listed per kind, so a field of another kind, such as "count" on a
      // sound, is an error and not silently ignored.
      e.ExpectOnly({"kind", "target", "delay", "name", "mode"});
      fx.kind = FeedbackEffect::Kind::Sound;
      fx.name = e.Get<std::string>("name", NotEmpty);
      const std::string mode = e.GetOr<std::string>("mode", "none", OneOf{"none", "at", "follow"});
      fx.soundMode = mode == "at"       ? FeedbackEffect::SoundMode::AtTarget
                     : mode == "follow" ? FeedbackEffect::SoundMode::FollowTarget
                                        : FeedbackEffect::SoundMode::Unpositioned;
    } else if (kind == "particles") {
      e.ExpectOnly({"kind", "target", "delay", "count"});
      fx.kind = FeedbackEffect::Kind::Particles;
      fx.count = e.GetOr("count", 0, NonNegative);
    } else if (kind == "animation") {
      e.ExpectOnly({"kind", "target", "delay", "name"});
      fx.kind = FeedbackEffect::Kind::Animation;
      fx.name = e.Get<std::string>("name", NotEmpty);
    } else if (kind == "punch") {
      e.ExpectOnly({"kind", "target", "delay", "punch", "duration", "vibrato"});
      fx.kind = FeedbackEffect::Kind::ScalePunch;
      if (std::optional<JsonCursor> p = e.Find("punch"))
        fx.punch = p->IsArray() ? p->As<glm::vec3>() : glm::vec3(p->As<float>());
      // The fallback is the struct's own initial value, so the defaults live in the header alone.
      fx.duration = e.GetOr("duration", fx.duration, Positive);
      fx.vibrato = e.GetOr("vibrato", fx.vibrato, InRange(1, 20));
    } else {
      // OneOf has already refused unknown kinds, so only "vibration" gets here. A new kind needs
      // its branch above this one, or it would be read as a vibration.
      e.ExpectOnly({"kind", "target", "delay", "name"});
      fx.kind = FeedbackEffect::Kind::Vibration;
      fx.name = e.Get<std::string>("name", NotEmpty);
    }
    out.push_back(std::move(fx));
  }
  return out;
}

FeedbackPlayer::~FeedbackPlayer() = default;

void FeedbackPlayer::OnDestroy() {
  for (size_t i = 0; i < resolved_.size(); ++i) {
    // The delayed call captures `this`, so it must not outlive the player.
    if (resolved_[i].pending) resolved_[i].pending->Kill();
    // A punch is linked to its target's life, not the player's, and the target may live on after
    // the player.
    if (resolved_[i].punch) resolved_[i].punch->Kill();
  }
  // Sounds started by this player stop with it; following ones would otherwise track a dead object.
  if (auto* audio = GetEngine().GetService<AudioManager>()) audio->StopAll(Object().Id());
}

// Climbs one parent per leading "..", then looks up what is left below that object. "../Model"
// steps to the parent and finds "Model"; "../.." strips three characters, then two, and returns
// the grandparent itself. Climbing past the root gives null.
GameObject* FeedbackPlayer::ResolvePath(const std::string& path) const {
  GameObject* at = &Object();
  std::string_view rest(path);
  while (rest.substr(0, 3) == "../" || rest == "..") {
    Transform* parent = at->GetTransform().Parent();
    if (!parent) return nullptr;
    at = &parent->Object();
    rest.remove_prefix(rest.size() >= 3 ? 3 : 2);
  }
  if (rest.empty()) return at;
  return at->FindChild(rest);
}

void FeedbackPlayer::Initialize() {
  resolved_.assign(effects.size(), Resolved{});
  initialized_ = true;
  for (size_t i = 0; i < effects.size(); ++i) {
    const FeedbackEffect& fx = effects[i];
    Resolved& r = resolved_[i];
    const auto report = [&](std::string_view problem) {
      LogWarn(fmt::format("feedback on '{}', effect {} ({}): {}; it is skipped", Object().Name(), i, KindName(fx.kind),
                          problem));
    };
    r.object = ResolvePath(fx.target);
    if (!r.object) {
      report(fmt::format("no object at '{}'", fx.target));
      continue;
    }
    r.life = r.object->LifeToken();
    switch (fx.kind) {
      case FeedbackEffect::Kind::Particles:
        r.particles = r.object->GetComponentInChildren<ParticleSystem>(true);  // its own first
        if (!r.particles) {
          report(fmt::format("'{}' has no particle system", r.object->Name()));
          continue;
        }
        r.componentLife = r.particles->LifeToken();
        break;
      case FeedbackEffect::Kind::Animation:
        r.animator = r.object->GetComponentInChildren<Animator>(true);  // its own first
        if (!r.animator) {
          report(fmt::format("'{}' has no animator", r.object->Name()));
          continue;
        }
        r.componentLife = r.animator->LifeToken();
        break;
      case FeedbackEffect::Kind::ScalePunch: r.baseScale = r.object->GetTransform().LocalScale(); break;
      case FeedbackEffect::Kind::Sound:
      case FeedbackEffect::Kind::Vibration: break;
    }
    r.ready = true;
  }
}

// Counts what Initialize resolved; a target destroyed later is still counted. Zero before
// Initialize, as resolved_ is empty.
size_t FeedbackPlayer::ReadyEffectCount() const {
  size_t n = 0;
  for (const Resolved& r : resolved_) n += r.ready ? 1 : 0;
  return n;
}

void FeedbackPlayer::PlayFeedbacks() {
  // Adding or removing an effect changes the count, which makes the next play resolve the whole
  // list again.
  if (!initialized_ || resolved_.size() != effects.size()) Initialize();
  for (size_t i = 0; i < effects.size(); ++i) {
    if (!resolved_[i].ready) continue;
    if (effects[i].delay > 0.0f) {
      // Playing again restarts the wait and does not queue a second play: with a delay of 0.5 s,
      // plays at 0 s and 0.3 s give one effect, at 0.8 s.
      if (resolved_[i].pending) resolved_[i].pending->Kill();
      resolved_[i].pending =
          GetEngine().Tweens().DelayedCall(effects[i].delay, [this, i] { PlayEffect(i); })->SetLink(LifeToken());
    } else {
      PlayEffect(i);
    }
  }
}

void FeedbackPlayer::StopFeedbacks() {
  // With differing counts the indices no longer pair an effect with its record, so nothing is
  // touched.
  if (!initialized_ || resolved_.size() != effects.size()) return;
  for (size_t i = 0; i < effects.size(); ++i) {
    if (resolved_[i].pending) {
      resolved_[i].pending->Kill();
      resolved_[i].pending.reset();
    }
    if (resolved_[i].ready) StopEffect(i);
  }
}

void FeedbackPlayer::PlayEffect(size_t index) {
  const FeedbackEffect& fx = effects[index];
  Resolved& r = resolved_[index];
  r.pending.reset();
  if (!Alive(r)) return;
  Engine& engine = GetEngine();
  switch (fx.kind) {
    case FeedbackEffect::Kind::Sound: {
      auto* audio = engine.GetService<AudioManager>();
      if (!audio) return;  // no audio in this run
      const uint64_t owner = Object().Id();
      switch (fx.soundMode) {
        case FeedbackEffect::SoundMode::Unpositioned: audio->Play(fx.name, owner); break;
        case FeedbackEffect::SoundMode::AtTarget:
          audio->PlayAt(fx.name, r.object->GetTransform().Position(), owner);
          break;
        case FeedbackEffect::SoundMode::FollowTarget: {
          GameObject* object = r.object;
          std::weak_ptr<const void> life = r.life;
          audio->PlayFollowing(fx.name, owner, [object, life]() -> std::optional<glm::vec3> {
            if (life.expired()) return std::nullopt;
            return object->GetTransform().Position();
          });
          break;
        }
      }
      break;
    }
    case FeedbackEffect::Kind::Particles:
      if (!ComponentAlive(r)) return;
      if (fx.count > 0)
        r.particles->Emit(fx.count);
      else
        r.particles->Play(true);
      break;
    case FeedbackEffect::Kind::Animation:
      if (ComponentAlive(r)) r.animator->SetTrigger(fx.name);
      break;
    case FeedbackEffect::Kind::ScalePunch: {
      if (r.punch) r.punch->Kill();
      Transform* t = &r.object->GetTransform();
      const glm::vec3 base = r.baseScale;
      const glm::vec3 punch = fx.punch;
      const float swings = static_cast<float>(std::max(fx.vibrato, 1));
      t->SetLocalScale(base);
      // A decaying swing that starts and ends at the base scale.
      r.punch = engine.Tweens()
                    .To(
                        [t, base, punch, swings](float k) {
                          const float wave = std::sin(k * glm::pi<float>() * swings) * (1.0f - k);
                          t->SetLocalScale(base * (glm::vec3(1.0f) + punch * wave));
                        },
                        0.0f, 1.0f, fx.duration)
                    ->SetEase(Ease::Linear)
                    ->SetLink(r.life);
      break;
    }
    case FeedbackEffect::Kind::Vibration:
      if (auto* haptics = engine.GetService<Haptics>()) haptics->Play(fx.name);
      break;
  }
}

void FeedbackPlayer::StopEffect(size_t index) {
  const FeedbackEffect& fx = effects[index];
  Resolved& r = resolved_[index];
  Engine& engine = GetEngine();
  switch (fx.kind) {
    case FeedbackEffect::Kind::Sound:
      if (auto* audio = engine.GetService<AudioManager>()) audio->Stop(fx.name, Object().Id());
      break;
    case FeedbackEffect::Kind::Particles:
      if (ComponentAlive(r)) r.particles->Stop(true);
      break;
    case FeedbackEffect::Kind::Animation:
      if (ComponentAlive(r)) r.animator->ResetTrigger(fx.name);
      break;
    case FeedbackEffect::Kind::ScalePunch:
      if (r.punch) {
        r.punch->Kill();
        r.punch.reset();
        // Killing the tween leaves the scale wherever the swing was, so the base is written back.
        // The handle is the condition: an effect that has not been punched leaves the scale alone.
        if (Alive(r)) r.object->GetTransform().SetLocalScale(r.baseScale);
      }
      break;
    case FeedbackEffect::Kind::Vibration:
      // Takes no preset name, unlike the sound case, so it is not limited to this effect's
      // vibration.
      if (auto* haptics = engine.GetService<Haptics>()) haptics->Stop();
      break;
  }
}

}  // namespace platform
