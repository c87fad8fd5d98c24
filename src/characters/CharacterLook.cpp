#include "characters/CharacterLook.h"

#include "platform/anim/Animator.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/scene/Renderable.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace emberfrost {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kRunSpeed = 5.0f;  // [m/s] the speed at which the run pose is full

float Wrap180(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0.0f) degrees += 360.0f;
  return degrees - 180.0f;
}

float Approach(float value, float target, float rate, float dt) {
  return value + (target - value) * std::min(1.0f, rate * dt);
}

glm::quat Euler(float x, float y, float z) { return platform::EulerDegrees({x, y, z}); }
}  // namespace

void CharacterLook::FindParts() {
  partsFound_ = true;
  parts_.clear();
  if (!model) return;
  int flames = 0;
  for (platform::Transform* child : model->GetTransform().Children()) {
    platform::GameObject& part = child->Object();
    auto* r = part.GetComponent<platform::Renderable>();
    if (!r) continue;
    const std::string_view name = part.Name();
    MovingPart m;
    if (name == "FootL")
      m.kind = PartKind::FootLeft;
    else if (name == "FootR")
      m.kind = PartKind::FootRight;
    else if (name == "HandL")
      m.kind = PartKind::HandLeft;
    else if (name == "HandR")
      m.kind = PartKind::HandRight;
    else if (name == "Cape" || name == "CapeLining")
      m.kind = PartKind::Cape;
    else if (name.substr(0, 5) == "Flame")
      m.kind = PartKind::Flame;
    else
      continue;
    m.renderable = r;
    m.offset = r->offset;
    m.size = r->size;
    m.rotation = r->rotation;
    m.phase = 1.7f * static_cast<float>(flames++);
    parts_.push_back(m);
  }
  // Each character flickers in its own rhythm, from where it was placed (no draw from the game's random source).
  const glm::vec3 at = GetTransform().Position();
  time_ = std::fmod(std::fabs(at.x * 1.37f + at.z * 2.11f), 10.0f);
}

void CharacterLook::ShowIceBlock(bool frozen, float dt) {
  if (!iceBlock) return;
  if (frozen != iceShown_) {
    iceShown_ = frozen;
    iceTimer_ = frozen ? kFreezeSeconds : kThawSeconds;
  }
  iceTimer_ = std::max(0.0f, iceTimer_ - dt);
  const bool active = frozen || iceTimer_ > 0.0f;
  if (iceBlock->ActiveSelf() != active) iceBlock->SetActive(active);
  if (!active || !GetEngine().IsDrawing()) return;
  // Growing in: 0.6 to full size; melting: down to half height and narrower.
  float scaleXZ = 1.0f, scaleY = 1.0f;
  if (frozen && iceTimer_ > 0.0f) {
    scaleXZ = scaleY = 1.0f - 0.4f * (iceTimer_ / kFreezeSeconds);
  } else if (!frozen) {
    const float k = 1.0f - iceTimer_ / kThawSeconds;  // 0 .. 1 over the thaw
    scaleXZ = 1.0f - 0.25f * k;
    scaleY = 1.0f - 0.55f * k;
  }
  iceBlock->GetTransform().SetLocalScale({scaleXZ, scaleY, scaleXZ});
}

void CharacterLook::MoveParts(float speed01, bool lighting, bool frozen) {
  const float swing = std::sin(phase_) * speed01;
  const float lift = std::max(0.0f, std::cos(phase_)) * speed01;
  const float liftOther = std::max(0.0f, -std::cos(phase_)) * speed01;
  const float breath = std::sin(time_ * 2.2f);
  for (MovingPart& m : parts_) {
    glm::vec3 offset = m.offset;
    glm::vec3 size = m.size;
    glm::quat rotation = m.rotation;
    switch (m.kind) {
      case PartKind::FootLeft: offset += glm::vec3(0.0f, 0.1f * lift, 0.2f * swing); break;
      case PartKind::FootRight: offset += glm::vec3(0.0f, 0.1f * liftOther, -0.2f * swing); break;
      case PartKind::HandLeft:
      case PartKind::HandRight: {
        const float side = m.kind == PartKind::HandLeft ? 1.0f : -1.0f;
        if (lighting && !frozen) {
          // Both hands held out to the wick, warming it.
          offset += glm::vec3(-side * 0.14f, 0.22f + 0.03f * std::sin(time_ * 9.0f), 0.22f);
        } else {
          offset += glm::vec3(0.0f, 0.02f * breath + 0.04f * speed01, -0.18f * side * swing);
        }
        break;
      }
      case PartKind::Cape:
        // The cape streams back with speed and flutters with the stride.
        rotation =
            Euler(-28.0f * speed01 - 3.0f * std::sin(time_ * 2.0f) - 4.0f * std::fabs(swing), 0.0f, 0.0f) * m.rotation;
        offset += glm::vec3(0.0f, 0.0f, -0.12f * speed01);
        break;
      case PartKind::Flame: {
        if (frozen) break;
        // Two unrelated sines read as a living flicker; running blows the flames back.
        const float f = time_ * (lighting ? 17.0f : 11.0f) + m.phase;
        const float flicker = 0.1f * std::sin(f) + 0.06f * std::sin(f * 2.3f + 1.1f);
        size *= glm::vec3(1.0f - 0.5f * flicker, 1.0f + flicker + (lighting ? 0.12f : 0.0f), 1.0f - 0.5f * flicker);
        offset += glm::vec3(0.03f * std::sin(time_ * 5.0f + m.phase), 0.5f * flicker * m.size.y * 0.5f, 0.0f);
        rotation = Euler(-22.0f * speed01, 0.0f, 6.0f * std::sin(time_ * 4.0f + m.phase)) * m.rotation;
        break;
      }
    }
    m.renderable->offset = offset;
    m.renderable->size = size;
    m.renderable->rotation = rotation;
  }
}

void CharacterLook::PoseBody(float run, bool lighting, bool frozen) {
  glm::vec3 pos(0.0f), scale(1.0f), euler(0.0f);
  // Idle breathing, faded out as the run takes over.
  const float breath = std::sin(time_ * 2.2f) * (1.0f - run);
  scale.y += 0.03f * breath;
  scale.x -= 0.015f * breath;
  scale.z -= 0.015f * breath;
  if (run > 0.01f) {
    // Two bounces a stride: up as a foot pushes off, squashed as it lands.
    const float bounce = std::fabs(std::sin(phase_));
    pos.y += 0.09f * bounce * run;
    const float stretch = 0.07f * std::cos(2.0f * phase_) * run;
    scale.y *= 1.0f - stretch;
    scale.x *= 1.0f + 0.5f * stretch;
    scale.z *= 1.0f + 0.5f * stretch;
    euler.x += 9.0f * run;                     // leaning into the run
    euler.z += 3.0f * std::sin(phase_) * run;  // a little waddle
  }
  euler.z += turnLean_;
  if (lighting) {
    // A gentle eager bob while the wick catches (upright: the hands do the work).
    pos.y += 0.03f * std::fabs(std::sin(time_ * 6.0f));
  }
  if (attackTimer_ > 0.0f) {
    // The lunge: a dip and a stretch forward with a pitch, then back.
    const float k = std::sin((1.0f - attackTimer_ / 0.3f) * kPi);
    pos.z += 0.35f * k;
    euler.x += 16.0f * k;
    scale *= glm::vec3(1.0f + 0.18f * k, 1.0f - 0.12f * k, 1.0f + 0.18f * k);
  }
  if (frozen) {
    // Stiff inside the ice, with a tiny shiver.
    pos = glm::vec3(0.012f * std::sin(time_ * 40.0f), 0.0f, 0.0f);
    scale = glm::vec3(1.0f);
    euler = glm::vec3(0.0f);
  }
  platform::Transform& t = model->GetTransform();
  t.SetLocalPosition(pos);
  t.SetLocalScale(scale);
  t.SetLocalEulerAngles(euler);
}

void CharacterLook::LateUpdate() {
  if (!animator || !model) return;
  const float dt = GetEngine().GetTime().DeltaTime();
  if (slotsOf_ != animator) {
    slotsOf_ = animator;
    frozen_ = animator->BoolSlot("Frozen");
    boosted_ = animator->BoolSlot("Boosted");
    lighting_ = animator->BoolSlot("CandleLighting");
    speed_ = animator->FloatSlot("Speed");
  }
  if (!partsFound_) FindParts();
  const bool frozen = animator->GetBool(frozen_);
  ShowIceBlock(frozen, dt);
  const bool boosted = animator->GetBool(boosted_);
  if (boostGlow && boostGlow->ActiveSelf() != boosted) boostGlow->SetActive(boosted);
  // With a state machine the trigger is taken by its transition; without one it waits for us.
  const bool attacking = animator->HasController() ? animator->CurrentState() == "Attack" && attackTimer_ <= 0.0f &&
                                                         animator->NormalizedTime() < 0.1f
                                                   : animator->ConsumeTrigger("Attack");
  if (attacking) attackTimer_ = 0.3f;
  if (attackTimer_ > 0.0f) attackTimer_ = std::max(0.0f, attackTimer_ - dt);
  // Headless runs draw nothing: the pose is only worth working out for a picture.
  if (!GetEngine().IsDrawing()) return;

  time_ += dt;
  const bool lighting = animator->GetBool(lighting_) && !frozen;
  const float speed = frozen ? 0.0f : animator->GetFloat(speed_);
  speedEased_ = Approach(speedEased_, std::clamp(speed / kRunSpeed, 0.0f, 1.0f), 10.0f, dt);
  const float run = speedEased_;
  if (speed > 0.1f) {
    // Stride frequency rises with speed: 1.6 steps a second when ambling, about 3.3 at a full run.
    phase_ = std::fmod(phase_ + dt * 2.0f * kPi * (1.6f + 0.35f * speed), 2.0f * kPi);
  }
  // Lean into turns: from how fast the character turns (degrees a second), eased.
  const float yaw = glm::degrees(glm::eulerAngles(GetTransform().Rotation()).y);
  const float yawRate = dt > 0.0f ? Wrap180(yaw - lastYaw_) / dt : 0.0f;
  lastYaw_ = yaw;
  turnLean_ = Approach(turnLean_, std::clamp(-yawRate * 0.05f, -14.0f, 14.0f) * run, 8.0f, dt);
  if (frozen) turnLean_ = 0.0f;

  PoseBody(run, lighting, frozen);
  MoveParts(run, lighting, frozen);
}

}  // namespace emberfrost
