// Building a layout's object tree (see LevelLayout.h): the floor, walls and scenery, the obstacles, and
// the markers, candles, coins, trail pickups and ice fields, each with its tag, layer and look.
#include "world/LevelLayout.h"

#include "core/Looks.h"
#include "core/Tags.h"
#include "match/IContentHooks.h"
#include "platform/anim/Animator.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Transform.h"
#include "world/Candle.h"
#include "world/Pickups.h"
#include "world/WorldLooks.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace emberfrost {

namespace {

constexpr int kGroundLayer = 8;
constexpr int kObstacleLayer = 9;
constexpr int kPickupLayer = 11;
constexpr float kWallThickness = 0.6f;  // [m]

PartSpec Part(const char* name, platform::Shape shape, glm::vec3 size, glm::vec3 offset, glm::vec4 colour) {
  PartSpec p;
  p.name = name;
  p.shape = shape;
  p.size = size;
  p.offset = offset;
  p.colour = colour;
  return p;
}

glm::vec4 LookColour(const std::string& look) {
  if (look == "wall") return {0.62f, 0.56f, 0.52f, 1.0f};
  if (look == "crate") return {0.66f, 0.46f, 0.28f, 1.0f};
  if (look == "hedge") return {0.25f, 0.48f, 0.27f, 1.0f};
  if (look == "pillar") return {0.78f, 0.76f, 0.72f, 1.0f};
  return {0.5f, 0.52f, 0.56f, 1.0f};  // rock
}

// The layout's walls, blocks and scenery never move: the renderer may draw them from one buffer.
void MarkStatic(platform::GameObject& o) {
  for (platform::Renderable* r : o.GetComponentsInChildren<platform::Renderable>(true)) r->isStatic = true;
}

void AddSolidBox(platform::Engine& e, platform::GameObject& parent, const std::string& name, glm::vec3 centre,
                 glm::vec3 size, float rotation, const std::string& look) {
  platform::GameObject& o = e.CreateObject(name, &parent.GetTransform());
  o.SetLayer(kObstacleLayer);
  o.GetTransform().SetPosition(centre);
  o.GetTransform().SetEulerAngles({0.0f, rotation, 0.0f});
  o.AddComponent<platform::BoxCollider>(size, false);
  o.AddComponent<platform::NavMeshSource>(platform::NavSourceKind::Obstacle, size);
  const glm::vec4 c = LookColour(look);
  if (look == "rock") {
    PartSpec p = Part("Rock", platform::Shape::Sphere, size * glm::vec3(1.1f, 1.2f, 1.1f), {0, 0, 0}, c);
    p.shadow = std::max(size.x, size.z) * 0.6f;
    AddPart(o, p);
  } else if (look == "pillar") {
    PartSpec p = Part("Pillar", platform::Shape::Cylinder, size, {0, 0, 0}, c);
    p.shadow = std::max(size.x, size.z) * 0.6f;
    AddPart(o, p);
    AddPart(o, Part("Cap", platform::Shape::Box, {size.x * 1.2f, 0.15f, size.z * 1.2f}, {0, size.y * 0.5f, 0},
                    {0.85f, 0.83f, 0.8f, 1.0f}));
  } else {
    PartSpec p = Part("Block", platform::Shape::Box, size, {0, 0, 0}, c);
    platform::Renderable& block = AddPart(o, p);
    // A long soft shade at the block's foot stands in for the light the ground there does not get.
    block.castsShadow = true;
    block.shadowExtent = {size.x * 0.5f + 0.55f, size.z * 0.5f + 0.55f};
    const float top = size.y * 0.5f;
    if (look == "wall" || look == "ice") {
      // A coping that overhangs with a narrower bevelled crown on it, and a darker plinth at the foot.
      const glm::vec4 cap = look == "wall" ? glm::vec4(0.8f, 0.75f, 0.7f, 1.0f) : glm::vec4(0.85f, 0.95f, 1.0f, 1.0f);
      AddPart(o, Part("Top", platform::Shape::Box, {size.x + 0.14f, 0.12f, size.z + 0.14f}, {0, top, 0}, cap));
      AddPart(o, Part("Crown", platform::Shape::Box, {size.x - 0.04f, 0.08f, size.z - 0.04f}, {0, top + 0.09f, 0},
                      cap * glm::vec4(1.06f, 1.06f, 1.06f, 1.0f)));
      AddPart(o, Part("Plinth", platform::Shape::Box, {size.x + 0.08f, 0.16f, size.z + 0.08f}, {0, 0.08f - top, 0},
                      c * glm::vec4(0.78f, 0.78f, 0.8f, 1.0f)));
    } else if (look == "hedge") {
      // A rounded, lighter clipped top.
      AddPart(o, Part("Top", platform::Shape::Capsule, {size.x + 0.1f, 0.36f, size.z + 0.1f}, {0, top, 0},
                      {0.33f, 0.6f, 0.33f, 1.0f}));
    } else if (look == "crate") {
      AddPart(o, Part("Band", platform::Shape::Box, size * glm::vec3(1.02f, 0.2f, 1.02f), {0, 0, 0},
                      {0.45f, 0.3f, 0.18f, 1.0f}));
      AddPart(o, Part("Lid", platform::Shape::Box, {size.x + 0.06f, 0.08f, size.z + 0.06f}, {0, top, 0},
                      {0.74f, 0.53f, 0.33f, 1.0f}));
    }
  }
  MarkStatic(o);
}

platform::GameObject& Marker(platform::Engine& e, platform::GameObject& parent, std::string name, const char* tag,
                             glm::vec2 at) {
  platform::GameObject& o = e.CreateObject(std::move(name), &parent.GetTransform());
  o.SetTag(tag);
  o.GetTransform().SetPosition(LevelLayout::World(at));
  return o;
}

// A marker on the pickup layer, where the characters' triggers find it.
platform::GameObject& PickupMarker(platform::Engine& e, platform::GameObject& parent, std::string name, const char* tag,
                                   glm::vec2 at) {
  platform::GameObject& o = Marker(e, parent, std::move(name), tag, at);
  o.SetLayer(kPickupLayer);
  return o;
}

void BuildCandle(platform::Engine& e, platform::GameObject& parent, glm::vec2 at, size_t index) {
  platform::GameObject& o = PickupMarker(e, parent, "Candle" + std::to_string(index), tags::kCandle, at);
  auto& trigger = o.AddComponent<platform::SphereCollider>(kCandleTriggerRadius, true);
  trigger.SetCenter({0.0f, 0.6f, 0.0f});
  auto& animator = o.AddComponent<platform::Animator>();
  auto& candle = o.AddComponent<Candle>();
  candle.animator = &animator;
  auto& look = o.AddComponent<CandleLook>();
  look.candle = &candle;
  // Read from across the arena: a brass holder, a tall red candle with a melted rim, a dark wick.
  PartSpec base =
      Part("Dish", platform::Shape::Cylinder, {0.95f, 0.1f, 0.95f}, {0, 0.05f, 0}, {0.72f, 0.52f, 0.26f, 1});
  base.shadow = 0.65f;
  AddPart(o, base);
  AddPart(o, Part("DishRim", platform::Shape::Torus, {0.98f, 0.9f, 0.98f}, {0, 0.11f, 0}, {0.86f, 0.66f, 0.32f, 1}));
  look.wax =
      &AddPart(o, Part("Wax", platform::Shape::Cylinder, {0.5f, 0.92f, 0.5f}, {0, 0.56f, 0}, {0.78f, 0.3f, 0.28f, 1}));
  AddPart(o, Part("Drip", platform::Shape::Torus, {0.52f, 0.9f, 0.52f}, {0, 1.0f, 0}, {0.9f, 0.4f, 0.36f, 1}));
  AddPart(o, Part("Wick", platform::Shape::Cylinder, {0.05f, 0.14f, 0.05f}, {0, 1.07f, 0}, {0.12f, 0.1f, 0.08f, 1}));
  PartSpec flame = Part("Flame", platform::Shape::Teardrop, {0.3f, 0.6f, 0.3f}, {0, 1.4f, 0}, {1.0f, 0.78f, 0.3f, 1});
  flame.unlit = true;
  flame.glowColour = {1.0f, 0.6f, 0.2f, 0.8f};
  look.flame = &AddPart(o, flame);
  look.flame->Object().SetActive(false);
  ApplyContentHooks(o, "candle");  // the lighting crackle and sparks, from its animator's states
}

void BuildCoin(platform::Engine& e, platform::GameObject& parent, glm::vec2 at, size_t index) {
  platform::GameObject& o = PickupMarker(e, parent, "Coin" + std::to_string(index), tags::kCoin, at);
  o.AddComponent<platform::SphereCollider>(0.55f, true).SetCenter({0.0f, 0.6f, 0.0f});
  auto& fb = o.AddComponent<platform::FeedbackPlayer>();
  platform::GameObject& visual = e.CreateObject("Visual", &o.GetTransform());
  visual.AddComponent<PickupSpinner>();
  PartSpec disc = Part("Disc", platform::Shape::Cylinder, {0.5f, 0.08f, 0.5f}, {0, 0, 0}, {1.0f, 0.8f, 0.2f, 1});
  disc.rotation = {90, 0, 0};
  disc.emissive = {0.35f, 0.25f, 0.02f};
  disc.glow = 0.35f;
  disc.glowColour = {1.0f, 0.85f, 0.3f, 0.5f};
  AddPart(visual, disc);
  auto& coin = o.AddComponent<Coin>();
  coin.child = &visual;
  coin.coinFeedbacks = &fb;
  PartSpec shadow = Part("Shadow", platform::Shape::Plane, {0.01f, 0.01f, 0.01f}, {0, 0.01f, 0}, {0, 0, 0, 0});
  shadow.shadow = 0.3f;
  coin.shadow = &AddPart(o, shadow).Object();
  ApplyContentHooks(o, "coin");  // the pickup sound, on trigger enter
}

void BuildTrail(platform::Engine& e, platform::GameObject& parent, glm::vec2 at, size_t index) {
  platform::GameObject& o = PickupMarker(e, parent, "TrailPickup" + std::to_string(index), tags::kTrailObject, at);
  o.AddComponent<platform::SphereCollider>(0.7f, true).SetCenter({0.0f, 0.6f, 0.0f});
  auto& fb = o.AddComponent<platform::FeedbackPlayer>();
  platform::FeedbackEffect sound;
  sound.kind = platform::FeedbackEffect::Kind::Sound;
  sound.name = "trailpickup";
  sound.soundMode = platform::FeedbackEffect::SoundMode::AtTarget;
  fb.effects.push_back(sound);
  platform::GameObject& model = e.CreateObject("Model", &o.GetTransform());
  model.AddComponent<PickupSpinner>().baseHeight = 0.7f;
  PartSpec star = Part("Gem", platform::Shape::Sphere, {0.45f, 0.45f, 0.45f}, {0, 0, 0}, {0.8f, 0.4f, 1.0f, 1});
  star.emissive = {0.4f, 0.15f, 0.6f};
  star.glow = 0.6f;
  star.glowColour = {0.8f, 0.5f, 1.0f, 0.6f};
  AddPart(model, star);
  AddPart(model, Part("Ring", platform::Shape::Cylinder, {0.75f, 0.05f, 0.75f}, {0, 0, 0}, {1.0f, 0.85f, 0.4f, 1}));
  platform::GameObject& text = e.CreateObject("Text", &o.GetTransform());
  text.GetTransform().SetLocalPosition({0.0f, 2.0f, 0.0f});
  auto& textAnimator = text.AddComponent<platform::Animator>();
  text.SetActive(false);
  auto& pickup = o.AddComponent<PickableTrailObject>();
  pickup.collectFeedback = &fb;
  pickup.modelParent = &model;
  pickup.textAnimator = &textAnimator;
  pickup.text = &text;
}

void BuildIceField(platform::Engine& e, platform::GameObject& parent, const LayoutBox& b, size_t index) {
  platform::GameObject& o = PickupMarker(e, parent, "IceField" + std::to_string(index), tags::kIceField, b.position);
  o.GetTransform().SetEulerAngles({0.0f, b.rotation, 0.0f});
  o.AddComponent<platform::BoxCollider>(glm::vec3(b.size.x, 1.0f, b.size.z), true).SetCenter({0.0f, 0.5f, 0.0f});
  PartSpec sheet =
      Part("Sheet", platform::Shape::Box, {b.size.x, 0.04f, b.size.z}, {0, 0.02f, 0}, {0.7f, 0.9f, 1.0f, 0.75f});
  sheet.emissive = {0.05f, 0.12f, 0.18f};
  AddPart(o, sheet);
  PartSpec rim = Part("Shine", platform::Shape::Box, {b.size.x * 0.6f, 0.045f, b.size.z * 0.15f},
                      {b.size.x * 0.1f, 0.03f, b.size.z * 0.2f}, {1, 1, 1, 0.5f});
  rim.unlit = true;
  AddPart(o, rim);
}

void BuildDecoration(platform::Engine& e, platform::GameObject& parent, const LevelLayout::Decoration& d, size_t i) {
  platform::GameObject& o = e.CreateObject("Deco" + std::to_string(i), &parent.GetTransform());
  o.GetTransform().SetPosition(LevelLayout::World(d.position));
  o.GetTransform().SetEulerAngles({0.0f, static_cast<float>((i * 47) % 360), 0.0f});
  o.GetTransform().SetLocalScale(glm::vec3(d.scale));
  if (d.kind == "grass") {
    const glm::vec4 g{0.36f, 0.62f, 0.28f, 1};
    AddPart(o, Part("Blade1", platform::Shape::Cone, {0.12f, 0.45f, 0.12f}, {0, 0.22f, 0}, g));
    PartSpec b2 = Part("Blade2", platform::Shape::Cone, {0.1f, 0.35f, 0.1f}, {0.1f, 0.16f, 0.04f}, g * 0.9f);
    b2.rotation = {0, 0, -18};
    AddPart(o, b2);
    PartSpec b3 = Part("Blade3", platform::Shape::Cone, {0.1f, 0.32f, 0.1f}, {-0.09f, 0.15f, -0.03f}, g * 1.1f);
    b3.rotation = {0, 0, 20};
    AddPart(o, b3);
    ApplyContentHooks(o, "grass");  // tufts of random height
  } else if (d.kind == "flower") {
    AddPart(o, Part("Stem", platform::Shape::Cylinder, {0.04f, 0.35f, 0.04f}, {0, 0.17f, 0}, {0.3f, 0.55f, 0.25f, 1}));
    AddPart(o, Part("Bloom", platform::Shape::Sphere, {0.18f, 0.12f, 0.18f}, {0, 0.38f, 0}, {1.0f, 0.55f, 0.65f, 1}));
  } else if (d.kind == "mushroom") {
    AddPart(o, Part("Stalk", platform::Shape::Cylinder, {0.1f, 0.2f, 0.1f}, {0, 0.1f, 0}, {0.95f, 0.92f, 0.85f, 1}));
    AddPart(o, Part("Cap", platform::Shape::Sphere, {0.3f, 0.16f, 0.3f}, {0, 0.22f, 0}, {0.85f, 0.25f, 0.2f, 1}));
  } else {
    AddPart(o, Part("Pebble", platform::Shape::Sphere, {0.28f, 0.14f, 0.22f}, {0, 0.05f, 0}, {0.6f, 0.6f, 0.62f, 1}));
  }
  MarkStatic(o);
}

// Trees, bushes and rocks in a band around the arena, placed by a fixed sequence of their own (the game's
// random source is never drawn from for looks), so every level shows the same surroundings.
void BuildScenery(platform::Engine& e, platform::GameObject& parent, float halfWidth, float halfDepth) {
  platform::GameObject& scenery = e.CreateObject("Scenery", &parent.GetTransform());
  std::uint32_t state = 0x2545F491u;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  int index = 0;
  for (int ring = 0; ring < 1; ++ring) {
    const float inset = 2.2f;
    const int count = 24;
    for (int i = 0; i < count; ++i) {
      // Walk the rectangle's outline at `inset` metres beyond the walls.
      const float w = halfWidth + inset, d = halfDepth + inset;
      const float perimeter = 4.0f * (w + d);
      float t = (static_cast<float>(i) + 0.5f * next()) / static_cast<float>(count) * perimeter;
      glm::vec2 at;
      if (t < 2 * w)
        at = {-w + t, d};
      else if ((t -= 2 * w) < 2 * d)
        at = {w, d - t};
      else if ((t -= 2 * d) < 2 * w)
        at = {w - t, -d};
      else
        at = {-w, -d + (t - 2 * w)};
      at += glm::vec2(next() - 0.5f, next() - 0.5f) * 1.4f;
      platform::GameObject& o = e.CreateObject("Scenery" + std::to_string(index++), &scenery.GetTransform());
      o.GetTransform().SetPosition({at.x, 0.0f, at.y});
      const float kind = next(), scale = 0.8f + 0.6f * next();
      if (kind < 0.55f) {
        // A fir: trunk and two tiers of needles.
        const glm::vec4 needles{0.16f + 0.08f * next(), 0.42f + 0.1f * next(), 0.26f, 1.0f};
        AddPart(o, Part("Trunk", platform::Shape::Cylinder, glm::vec3(0.28f, 0.8f, 0.28f) * scale,
                        glm::vec3(0, 0.4f, 0) * scale, {0.45f, 0.3f, 0.2f, 1}));
        PartSpec low = Part("Needles", platform::Shape::Cone, glm::vec3(1.9f, 1.9f, 1.9f) * scale,
                            glm::vec3(0, 1.55f, 0) * scale, needles);
        AddPart(o, low);
        AddPart(o, Part("Tip", platform::Shape::Cone, glm::vec3(1.3f, 1.5f, 1.3f) * scale,
                        glm::vec3(0, 2.45f, 0) * scale, needles * glm::vec4(1.12f, 1.12f, 1.12f, 1.0f)));
      } else if (kind < 0.85f) {
        // A round bush.
        PartSpec bush = Part("Bush", platform::Shape::Sphere, glm::vec3(1.5f, 1.1f, 1.4f) * scale,
                             glm::vec3(0, 0.45f, 0) * scale, {0.3f, 0.55f + 0.1f * next(), 0.3f, 1});
        AddPart(o, bush);
      } else {
        PartSpec rock = Part("Rock", platform::Shape::Sphere, glm::vec3(1.2f, 0.7f, 1.0f) * scale,
                             glm::vec3(0, 0.2f, 0) * scale, {0.55f, 0.56f, 0.6f, 1});
        rock.rotation = {0, next() * 180.0f, 0};
        AddPart(o, rock);
      }
    }
  }
  MarkStatic(scenery);
}

}  // namespace

platform::ObjectTemplate BuildLayoutTemplate(const LevelLayout& layout, const CharacterTemplate* tutorialKing,
                                             ModelDresser dresser) {
  auto shared = std::make_shared<const LevelLayout>(layout);
  std::shared_ptr<const CharacterTemplate> king;
  if (tutorialKing) {
    CharacterTemplate t = *tutorialKing;
    t.ai = "TutorialKingAI";
    king = std::make_shared<const CharacterTemplate>(std::move(t));
  }
  return [shared, king, dresser](platform::GameObject& root) {
    const LevelLayout& l = *shared;
    platform::Engine& e = root.GetEngine();
    root.SetName("Layout " + l.name);
    if (l.bonus) root.SetTag(tags::kBonusLevel);

    // Floor, a meadow around it and the walls
    platform::GameObject& floor = e.CreateObject("Floor", &root.GetTransform());
    floor.SetLayer(kGroundLayer);
    floor.GetTransform().SetPosition({0.0f, -0.1f, 0.0f});
    floor.AddComponent<platform::BoxCollider>(glm::vec3(l.width, 0.2f, l.depth), false);
    floor.AddComponent<platform::NavMeshSource>(platform::NavSourceKind::Walkable, glm::vec3(l.width, 0.2f, l.depth));
    AddPart(floor, Part("Ground", platform::Shape::Box, {l.width, 0.2f, l.depth}, {0, 0, 0},
                        l.bonus ? glm::vec4(0.86f, 0.74f, 0.45f, 1) : glm::vec4(0.52f, 0.72f, 0.42f, 1)))
        .groundPattern = true;
    // The meadow lies under the whole floor: plain, so the grain is only paid for once where both are.
    AddPart(floor, Part("Meadow", platform::Shape::Box, {l.width + 40.0f, 0.1f, l.depth + 40.0f}, {0, -0.12f, 0},
                        {0.36f, 0.55f, 0.32f, 1}));
    // Scenery past the walls (looks only: no colliders, and none at all in runs that draw nothing).
    if (e.IsDrawing()) BuildScenery(e, root, l.width * 0.5f + 1.2f, l.depth * 0.5f + 1.2f);
    const float hw = l.width * 0.5f, hd = l.depth * 0.5f, h = l.wallHeight, t = kWallThickness;
    AddSolidBox(e, root, "WallNorth", {0, h * 0.5f, hd + t * 0.5f}, {l.width + 2 * t, h, t}, 0, "wall");
    AddSolidBox(e, root, "WallSouth", {0, h * 0.5f, -hd - t * 0.5f}, {l.width + 2 * t, h, t}, 0, "wall");
    AddSolidBox(e, root, "WallEast", {hw + t * 0.5f, h * 0.5f, 0}, {t, h, l.depth}, 0, "wall");
    AddSolidBox(e, root, "WallWest", {-hw - t * 0.5f, h * 0.5f, 0}, {t, h, l.depth}, 0, "wall");
    for (size_t i = 0; i < l.obstacles.size(); ++i) {
      const LayoutBox& b = l.obstacles[i];
      AddSolidBox(e, root, "Obstacle" + std::to_string(i), {b.position.x, b.size.y * 0.5f, b.position.y}, b.size,
                  b.rotation, b.look);
    }
    for (size_t i = 0; i < l.iceFields.size(); ++i) BuildIceField(e, root, l.iceFields[i], i);
    for (size_t i = 0; i < l.candles.size(); ++i) BuildCandle(e, root, l.candles[i].position, i);
    for (size_t i = 0; i < l.coins.size(); ++i) BuildCoin(e, root, l.coins[i].position, i);
    for (size_t i = 0; i < l.trails.size(); ++i) BuildTrail(e, root, l.trails[i].position, i);
    for (size_t i = 0; i < l.decoration.size(); ++i) BuildDecoration(e, root, l.decoration[i], i);

    // Markers (hidden once their character stands there)
    for (const LayoutPoint& p : l.fireSpawners) {
      platform::GameObject& m = Marker(e, root, "FireCharSpawner", tags::kFireCharSpawner, p.position);
      AddPart(m, Part("Disc", platform::Shape::Cylinder, {0.6f, 0.02f, 0.6f}, {0, 0.01f, 0}, {1.0f, 0.5f, 0.2f, 0.5f}));
    }
    for (const LayoutPoint& p : l.iceSpawners) {
      platform::GameObject& m = Marker(e, root, "IceCharSpawner", tags::kIceCharSpawner, p.position);
      AddPart(m, Part("Disc", platform::Shape::Cylinder, {0.8f, 0.02f, 0.8f}, {0, 0.01f, 0}, {0.4f, 0.7f, 1.0f, 0.5f}));
    }
    platform::GameObject& placeholder =
        Marker(e, root, "PlayerPlaceholder", tags::kPlayerPlaceholder, l.player.position);
    auto& pp = placeholder.AddComponent<PlayerPlaceholder>();
    AddPart(placeholder, Part("Ring", platform::Shape::Cylinder, {1.0f, 0.02f, 1.0f}, {0, 0.01f, 0}, pp.material));

    if (king && l.tutorialKing) {
      AiConfig config;
      config.waypoints = l.tutorialKing->waypoints;
      config.overrideSpeed = l.tutorialKing->speed;
      platform::GameObject& k = e.Instantiate(king->Build(dresser, {}, config), &root.GetTransform(), "TutorialKing");
      k.GetTransform().SetPosition(LevelLayout::World(l.tutorialKing->position.position));
    }
  };
}

}  // namespace emberfrost