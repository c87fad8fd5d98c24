#include "world/WorldLooks.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/scene/Renderable.h"
#include "world/Candle.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace emberfrost {

namespace {
constexpr float kTau = 6.2831853f;

platform::Renderable& AddRing(platform::GameObject& parent, const char* name, float diameter, float tube,
                              glm::vec4 colour) {
  platform::GameObject& o = parent.GetEngine().CreateObject(name, &parent.GetTransform());
  auto& r = o.AddComponent<platform::Renderable>();
  r.shape = platform::Shape::Torus;
  // The unit ring's tube is 0.08 of its 1 m: scaling y keeps it flat, scaling x and z sets its width.
  r.size = glm::vec3(diameter, tube / 0.08f, diameter);
  r.offset = glm::vec3(0.0f, 0.03f, 0.0f);
  r.colour = colour;
  r.unlit = true;
  return r;
}
}  // namespace

void CandleLook::AddGroundPieces() {
  piecesAdded_ = true;
  platform::GameObject& o = Object();
  track_ = &AddRing(o, "RingTrack", kRingDiameter, 0.05f, glm::vec4(1.0f, 1.0f, 1.0f, 0.55f));
  burst_ = &AddRing(o, "Burst", kRingDiameter, 0.06f, glm::vec4(1.0f, 0.85f, 0.35f, 0.0f));
  burst_->additive = true;
  burst_->Object().SetActive(false);
  platform::GameObject& arc = GetEngine().CreateObject("RingProgress", &o.GetTransform());
  progress_ = &arc.AddComponent<platform::DynamicMeshRenderable>();
  progress_->colour = glm::vec4(1.0f, 0.62f, 0.12f, 0.95f);
}

// The filled part of the ring as a band of quads in world space, from twelve o'clock clockwise.
void CandleLook::BuildArc(float fraction) {
  const int steps = std::max(2, static_cast<int>(std::ceil(fraction * 48.0f)));
  const glm::vec3 centre = GetTransform().Position() + glm::vec3(0.0f, 0.045f, 0.0f);
  const float outer = kRingDiameter * 0.5f + 0.08f, inner = kRingDiameter * 0.5f - 0.16f;
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> triangles;
  vertices.reserve(static_cast<size_t>(steps + 1) * 2);
  for (int i = 0; i <= steps; ++i) {
    const float a = kTau * fraction * static_cast<float>(i) / static_cast<float>(steps);
    const glm::vec3 dir(std::sin(a), 0.0f, std::cos(a));
    vertices.push_back(centre + dir * inner);
    vertices.push_back(centre + dir * outer);
    if (i == 0) continue;
    const auto b = static_cast<uint32_t>(vertices.size() - 4);
    triangles.insert(triangles.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
  }
  progress_->SetGeometry(std::move(vertices), std::move(triangles));
}

void CandleLook::LateUpdate() {
  if (!candle) return;
  const bool lit = candle->IsLit();
  const float p = lit ? 1.0f : std::clamp(candle->DisplayedProgress(), 0.0f, 1.0f);
  // The flame shows from the first progress in every run: effects that hang under it (sparks) draw from
  // the game's random source as they emit. The rest is only looks, skipped headless.
  if (flame) {
    const bool shown = p > 0.0f;
    if (flame->Object().ActiveSelf() != shown) flame->Object().SetActive(shown);
  }
  if (!GetEngine().IsDrawing()) return;
  const float dt = GetEngine().GetTime().DeltaTime();
  time_ += dt;
  if (!piecesAdded_) AddGroundPieces();
  if (lit && !wasLit_) burstTimer_ = kBurstSeconds;
  wasLit_ = lit;

  // Wax: pale and cool unlit, warming from within as it lights, glowing once lit.
  if (wax) {
    wax->colour = lit ? glm::vec4(1.0f, 0.42f, 0.3f, 1.0f) : glm::vec4(0.78f, 0.3f, 0.28f, 1.0f);
    wax->emissive = glm::vec3(0.9f, 0.4f, 0.1f) * (lit ? 0.4f : 0.3f * p);
  }
  float pop = 1.0f;
  if (burstTimer_ > 0.0f) {
    burstTimer_ = std::max(0.0f, burstTimer_ - dt);
    const float k = 1.0f - burstTimer_ / kBurstSeconds;  // 0 .. 1 over the burst
    pop = 1.0f + 0.8f * std::sin(k * 3.14159f) * (1.0f - k);
  }
  if (flame) {
    const float flicker = 1.0f + 0.08f * std::sin(time_ * 17.0f) + 0.05f * std::sin(time_ * 29.0f);
    const float s = (lit ? 1.0f : 0.3f + 0.5f * p) * pop;
    flame->size = glm::vec3(0.3f, 0.6f, 0.3f) * s * glm::vec3(1.0f, flicker, 1.0f);
    flame->offset = glm::vec3(0.0f, kWickTop + 0.27f * s * flicker, 0.0f);
    flame->emissive = lit ? glm::vec3(1.0f, 0.6f, 0.15f) : glm::vec3(0.8f, 0.35f, 0.1f) * p;
    flame->glowRadius = lit ? 1.4f * flicker * pop : 0.7f * p;
  }
  // The ring on the ground: a track while unlit, filling with the progress while a character lights it,
  // gone once lit (the burst takes over).
  if (track_) {
    const bool showTrack = !lit;
    if (track_->Object().ActiveSelf() != showTrack) track_->Object().SetActive(showTrack);
    // A slow pulse keeps unlit candles noticeable from across the arena.
    track_->colour.w = 0.4f + 0.2f * std::sin(time_ * 3.0f);
  }
  if (progress_) {
    const bool showArc = !lit && p > 0.005f;
    if (progress_->Object().ActiveSelf() != showArc) progress_->Object().SetActive(showArc);
    if (showArc && std::fabs(p - arcShown_) > 0.004f) {
      BuildArc(p);
      arcShown_ = p;
    }
  }
  if (burst_) {
    const bool showBurst = burstTimer_ > 0.0f;
    if (burst_->Object().ActiveSelf() != showBurst) burst_->Object().SetActive(showBurst);
    if (showBurst) {
      const float k = 1.0f - burstTimer_ / kBurstSeconds;
      const float d = kRingDiameter * (1.0f + 1.6f * k);
      burst_->size = glm::vec3(d, burst_->size.y, d);
      burst_->colour.w = 0.9f * (1.0f - k);
    }
  }
}

void PickupSpinner::LateUpdate() {
  // Only a picture shows the model turning (the pickup's trigger is on the object above it).
  if (!GetEngine().IsDrawing()) return;
  time_ += GetEngine().GetTime().DeltaTime();
  platform::Transform& t = GetTransform();
  t.SetLocalEulerAngles({0.0f, std::fmod(time_ * degreesPerSecond, 360.0f), 0.0f});
  glm::vec3 p = t.LocalPosition();
  p.y = baseHeight + bobHeight * std::sin(time_ * 2.5f);
  t.SetLocalPosition(p);
}

}  // namespace emberfrost
