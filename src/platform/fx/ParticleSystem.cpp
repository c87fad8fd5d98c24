#include "platform/fx/ParticleSystem.h"

#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace platform {

ParticleSettings ParticleSettings::FromJson(const JsonCursor& c) {
  c.ExpectOnly({"duration", "looping", "playOnAwake", "maxParticles", "rateOverTime", "bursts", "lifetime", "speed",
                "direction", "spreadAngle", "shapeRadius", "gravity", "drag", "startSize", "endSize", "startColour",
                "endColour"});
  ParticleSettings s;
  s.duration = c.GetOr("duration", s.duration, Positive);
  s.looping = c.GetOr("looping", s.looping);
  s.playOnAwake = c.GetOr("playOnAwake", s.playOnAwake);
  s.maxParticles = c.GetOr("maxParticles", s.maxParticles, InRange(1, 1000000));
  s.rateOverTime = c.GetOr("rateOverTime", s.rateOverTime, NonNegative);
  if (std::optional<JsonCursor> bursts = c.Find("bursts")) {
    for (const JsonCursor& b : bursts->Elements()) {
      b.ExpectOnly({"time", "count"});
      ParticleBurst burst;
      burst.time = b.Get<float>("time", NonNegative);
      burst.count = b.Get<int>("count", NonNegative);
      s.bursts.push_back(burst);
    }
  }
  const auto range = [&](std::string_view key, glm::vec2 fallback, bool positive) {
    std::optional<JsonCursor> f = c.Find(key);
    if (!f) return fallback;
    const glm::vec2 v = f->As<glm::vec2>();
    if (positive ? !(v.x > 0.0f) : !(v.x >= 0.0f))
      f->Fail(positive ? "expected a minimum > 0" : "expected a minimum >= 0");
    if (!(v.y >= v.x)) f->Fail("expected [min, max] with max >= min");
    return v;
  };
  s.lifetime = range("lifetime", s.lifetime, true);
  s.speed = range("speed", s.speed, false);
  s.direction = c.GetOr("direction", s.direction);
  if (glm::length(s.direction) < 1e-6f) c["direction"].Fail("expected a direction that is not zero");
  s.spreadAngle = c.GetOr("spreadAngle", s.spreadAngle, InRange(0.0, 180.0));
  s.shapeRadius = c.GetOr("shapeRadius", s.shapeRadius, NonNegative);
  s.gravity = c.GetOr("gravity", s.gravity);
  s.drag = c.GetOr("drag", s.drag, NonNegative);
  s.startSize = c.GetOr("startSize", s.startSize, NonNegative);
  s.endSize = c.GetOr("endSize", s.endSize, NonNegative);
  s.startColour = c.GetOr("startColour", s.startColour);
  s.endColour = c.GetOr("endColour", s.endColour);
  return s;
}

void ParticleSystem::Awake() {
  ApplySettings();
  // Without children: a system below this one decides from its own playOnAwake.
  if (settings.playOnAwake) Play(false);
}

void ParticleSystem::ApplySettings() {
  const size_t capacity = static_cast<size_t>(std::max(settings.maxParticles, 1));
  pool_.resize(capacity);
  // A smaller pool cuts off the particles beyond its end; live_ must not exceed the pool size, or
  // Spawn's room would wrap around.
  live_ = std::min(live_, capacity);
  sortedBursts_ = settings.bursts;
  // EmitBurstsUpTo stops at the first burst not yet due, so it needs time order. A stable sort
  // keeps the authored order for equal times.
  std::stable_sort(sortedBursts_.begin(), sortedBursts_.end(),
                   [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

namespace {
// The functions passed in are lambdas written inside member functions, which is what lets them
// reach the private state of `s`.
template <typename Fn>
void ForEachSystem(ParticleSystem& self, bool withChildren, Fn fn) {
  if (!withChildren) {
    fn(self);
    return;
  }
  for (ParticleSystem* s : self.Object().GetComponentsInChildren<ParticleSystem>()) fn(*s);
  if (!self.Object().ActiveInHierarchy()) fn(self);  // asked directly: obey even on an inactive object
}
}  // namespace

void ParticleSystem::Play(bool withChildren) {
  ForEachSystem(*this, withChildren, [](ParticleSystem& s) {
    if (s.pool_.size() != static_cast<size_t>(std::max(s.settings.maxParticles, 1)) ||
        s.sortedBursts_.size() != s.settings.bursts.size())
      s.ApplySettings();
    s.emitting_ = true;
    s.cycleTime_ = 0.0f;
    s.emitAccumulator_ = 0.0f;
    // Rewinds the cycle but leaves live_ alone, so particles from an earlier play stay.
    s.nextBurst_ = 0;
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForEachSystem(*this, withChildren, [](ParticleSystem& s) { s.emitting_ = false; });
}

void ParticleSystem::Clear(bool withChildren) {
  // Emission is untouched: a playing system goes on spawning into the emptied pool.
  ForEachSystem(*this, withChildren, [](ParticleSystem& s) { s.live_ = 0; });
}

void ParticleSystem::Emit(int count) {
  // An empty pool means ApplySettings has not run, as it makes at least one slot. emitting_ is not
  // needed here; Simulate also runs while anything lives.
  if (pool_.empty()) ApplySettings();
  Spawn(count);
}

void ParticleSystem::Update() { Simulate(GetEngine().GetTime().deltaTime); }

void ParticleSystem::Simulate(float dt) {
  if (!emitting_ && live_ == 0) return;
  dt = std::max(dt, 0.0f);

  // Age and move the live particles; a dead one is replaced by the last live one. While nothing is
  // drawn they only age: how many live (and so what is emitted and drawn from the random source) is
  // the same, where they are and how they look is only ever drawn.
  const float keep = std::max(0.0f, 1.0f - settings.drag * dt);
  const glm::vec3 gravityStep = settings.gravity * dt;
  if (!GetEngine().IsDrawing()) {
    for (size_t i = 0; i < live_;) {
      Particle& p = pool_[i];
      p.age += dt;
      if (p.age >= p.lifetime)
        p = pool_[--live_];
      else
        ++i;
    }
  } else {
    for (size_t i = 0; i < live_;) {
      Particle& p = pool_[i];
      p.age += dt;
      if (p.age >= p.lifetime) {
        p = pool_[--live_];
        continue;
      }
      p.velocity = (p.velocity + gravityStep) * keep;
      p.position += p.velocity * dt;
      const float t = p.age / p.lifetime;
      p.size = settings.startSize + (settings.endSize - settings.startSize) * t;
      p.colour = settings.startColour + (settings.endColour - settings.startColour) * t;
      ++i;
    }
  }

  if (!emitting_) return;
  float remaining = dt;
  const float duration = std::max(settings.duration, 1e-3f);
  while (emitting_) {
    const float end = std::min(cycleTime_ + remaining, duration);
    const float span = end - cycleTime_;
    emitAccumulator_ += settings.rateOverTime * span;
    const int due = static_cast<int>(std::floor(emitAccumulator_));
    emitAccumulator_ -= static_cast<float>(due);
    Spawn(due);
    EmitBurstsUpTo(end);
    remaining -= span;
    cycleTime_ = end;
    if (cycleTime_ < duration) break;
    if (!settings.looping) {
      emitting_ = false;
      break;
    }
    cycleTime_ = 0.0f;
    nextBurst_ = 0;
    if (remaining <= 0.0f) break;
  }
}

void ParticleSystem::EmitBurstsUpTo(float time) {
  // nextBurst_ only moves forward within a cycle, so a burst at time 0 fires once even if the
  // first steps have a dt of 0.
  while (nextBurst_ < sortedBursts_.size() && sortedBursts_[nextBurst_].time <= time) {
    // A burst at or after the end of the cycle fires at the end of a cycle that does not loop, and
    // never in one that does (the next cycle starts at 0).
    if (settings.looping && sortedBursts_[nextBurst_].time >= std::max(settings.duration, 1e-3f)) break;
    Spawn(sortedBursts_[nextBurst_].count);
    ++nextBurst_;
  }
}

void ParticleSystem::Spawn(int count) {
  if (count <= 0 || pool_.empty()) return;
  const size_t room = pool_.size() - live_;
  // What does not fit in the pool is dropped, not postponed.
  const size_t n = std::min(room, static_cast<size_t>(count));
  if (n == 0) return;
  Random& random = GetEngine().GetRandom();
  const Transform& t = GetTransform();
  const glm::vec3 origin = t.Position();
  glm::vec3 axis = t.Rotation() * settings.direction;
  axis = glm::length(axis) > 1e-6f ? glm::normalize(axis) : glm::vec3(0, 1, 0);
  // Two axes across `axis` for the cone.
  const glm::vec3 helper = std::abs(axis.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 u = glm::normalize(glm::cross(helper, axis));
  const glm::vec3 v = glm::cross(axis, u);
  const float cosSpread = std::cos(glm::radians(std::clamp(settings.spreadAngle, 0.0f, 180.0f)));
  for (size_t k = 0; k < n; ++k) {
    Particle& p = pool_[live_++];
    // Uniform over the spherical cap: cos(theta) uniform in [cos(spread), 1].
    const float cosTheta = random.Range(cosSpread, 1.0f);
    // Rounding may push the difference slightly below 0, where the root would be NaN.
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random.Range(0.0f, glm::two_pi<float>());
    const glm::vec3 dir = axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
    p.position = origin;
    if (settings.shapeRadius > 0.0f) {
      const glm::vec3 offset(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
      const float len = glm::length(offset);
      // The offset is reduced to unit length, so the cube root alone sets the distance. It makes
      // up for volume growing with the cube of the radius: a value of 0.125 lands at half the
      // radius.
      if (len > 1e-6f) p.position += offset / len * (settings.shapeRadius * std::cbrt(random.Value()));
    }
    // A maximum below the minimum collapses to the minimum, so [3, 1] gives 3.
    p.velocity = dir * random.Range(settings.speed.x, std::max(settings.speed.x, settings.speed.y));
    // The floor keeps age / lifetime in Simulate from dividing by zero.
    p.lifetime = std::max(random.Range(settings.lifetime.x, std::max(settings.lifetime.x, settings.lifetime.y)), 1e-3f);
    p.age = 0.0f;
    p.size = settings.startSize;
    p.colour = settings.startColour;
  }
}

}  // namespace platform
