#include "characters/CharacterTemplate.h"

#include "characters/Actor.h"
#include "characters/CharacterLook.h"
#include "characters/DistanceTrigger.h"
#include "characters/FireChar.h"
#include "characters/Frostgaze.h"
#include "characters/NameText.h"
#include "characters/Target.h"
#include "characters/VisionCone.h"
#include "core/Tags.h"
#include "match/IContentHooks.h"
#include "platform/anim/Animator.h"
#include "platform/content/Content.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"

#include "platform/ui/Graphics.h"

#include <algorithm>
#include <stdexcept>

namespace emberfrost {

namespace {

// A layer index, not a mask: in a mask such as ReadMask makes, this layer is the bit 1u << 10 =
// 0x400.
constexpr int kCharacterLayer = 10;

// The roles the reader accepts. The builders look players up by the same spellings, and the
// reader's error text lists them again, so a new role has to be added in all three places.
const std::vector<std::string> kFeedbackRoles = {"freeze", "unFreeze", "boost", "iceField", "initialBoost", "attack"};

// Sets one bit per named layer: layers 3 and 10 give 0x8 | 0x400 = 0x408. An empty list gives 0,
// no layer at all, while a missing key leaves the template's default of all bits set, because the
// callers then don't call this. Naming a layer twice changes nothing.
uint32_t ReadMask(const platform::JsonCursor& field) {
  uint32_t mask = 0;
  for (const platform::JsonCursor& e : field.Elements()) {
    const std::string name = e.As<std::string>();
    const std::optional<int> layer = platform::LayerMask::NameToLayer(name);
    // Fail must not return here, since the next line dereferences the optional.
    if (!layer) e.Fail("names no layer: \"" + name + "\"");
    mask |= 1u << *layer;
  }
  return mask;
}

// Gives the role a player component of its own on the root, or returns null when the template has
// no such role, so the actor's feedback pointers may be null. The effects are copied, which keeps
// the template unchanged for the next character.
platform::FeedbackPlayer* AddFeedback(platform::GameObject& root, const CharacterTemplate& t, const std::string& role) {
  auto it = t.feedbacks.find(role);
  if (it == t.feedbacks.end()) return nullptr;
  auto& player = root.AddComponent<platform::FeedbackPlayer>();
  player.effects = it->second;
  return &player;
}

}  // namespace

// --- AI registry -----------------------------------------------------------------------------------

CharacterAiRegistry& CharacterAiRegistry::Of(platform::Engine& engine) {
  // The registry is a service owned by the engine, so two engines don't share factories or the
  // record of names already logged.
  if (auto* r = engine.GetService<CharacterAiRegistry>()) return *r;
  return engine.AddService(std::make_unique<CharacterAiRegistry>());
}

platform::Component* CharacterAiRegistry::Create(const std::string& name, platform::GameObject& character,
                                                 const AiConfig& config) {
  auto it = factories_.find(name);
  if (it == factories_.end()) {
    // insert(...).second is true only the first time a name goes into the set, which limits the
    // log to one line per name however many characters ask for it.
    if (reported_.insert(name).second)
      platform::LogInfo("characters: no AI component \"" + name + "\" is registered; those characters stand idle");
    return nullptr;
  }
  // A factory returns a reference, so a null result from Create means just one thing: no factory
  // under that name.
  return &it->second(character, config);
}

// --- Reading ---------------------------------------------------------------------------------------

namespace {

void CheckAiName(const platform::JsonCursor& field, const std::string& ai) {
  bool known = false;
  for (const char* n : CharacterAiRegistry::kKnownNames) known = known || ai == n;
  if (!known) field.Fail("expected one of SimpleFireCharAI, SimpleKingAI, TutorialKingAI, found \"" + ai + "\"");
}

void ReadAgent(const platform::JsonCursor& a, CharacterTemplate::AgentSpec& agent) {
  a.ExpectOnly({"radius", "height", "speed", "angularSpeed", "acceleration", "stoppingDistance"});
  agent.radius = a.GetOr<float>("radius", agent.radius, platform::Positive);
  agent.height = a.GetOr<float>("height", agent.height, platform::Positive);
  agent.speed = a.GetOr<float>("speed", agent.speed, platform::NonNegative);
  agent.angularSpeed = a.GetOr<float>("angularSpeed", agent.angularSpeed, platform::NonNegative);
  agent.acceleration = a.GetOr<float>("acceleration", agent.acceleration, platform::Positive);
  agent.stoppingDistance = a.GetOr<float>("stoppingDistance", agent.stoppingDistance, platform::NonNegative);
}

// The player's outline: its width, colour and the model parts it goes round (each a part of "model").
void ReadOutline(const platform::JsonCursor& o, CharacterTemplate& t) {
  o.ExpectOnly({"width", "colour", "parts"});
  t.outlineWidth = o.GetOr<float>("width", t.outlineWidth, platform::NonNegative);
  t.outlineColour = o.GetOr<glm::vec4>("colour", t.outlineColour);
  t.outlined = o.GetOr<std::vector<std::string>>("parts", {});
  for (size_t i = 0; i < t.outlined.size(); ++i) {
    bool found = false;
    for (const PartSpec& p : t.model) found = found || p.name == t.outlined[i];
    if (!found) o["parts"].At(i).Fail("names no part of \"model\": \"" + t.outlined[i] + "\"");
  }
}

void ReadNameLabel(const platform::JsonCursor& n, CharacterTemplate& t) {
  n.ExpectOnly({"offset", "text", "fontSize"});
  t.nameOffset = n.GetOr<glm::vec3>("offset", t.nameOffset);
  t.nameText = n.GetOr<std::string>("text", "");
  t.nameFontSize = n.GetOr<float>("fontSize", t.nameFontSize, platform::Positive);
}

void ReadHelpBubble(const platform::JsonCursor& b, CharacterTemplate& t) {
  b.ExpectOnly({"offset", "parts"});
  t.bubbleOffset = b.GetOr<glm::vec3>("offset", t.bubbleOffset);
  t.bubble = ReadParts(b["parts"]);
}

// The off-screen marker; a king's is on unless it says otherwise, a fire character's off.
void ReadMarker(const platform::JsonCursor& m, bool king, CharacterTemplate& t) {
  m.ExpectOnly({"enabled", "arrow", "box", "offset", "bodyRadius", "bodyHeight"});
  t.markerEnabled = m.GetOr<bool>("enabled", king);
  t.markerArrow = m.GetOr<bool>("arrow", true);
  t.markerBox = m.GetOr<bool>("box", true);
  t.markerOffset = m.GetOr<glm::vec3>("offset", t.markerOffset);
  t.markerBodyRadius = m.GetOr<float>("bodyRadius", 0.0f, platform::NonNegative);
  t.markerBodyHeight = m.GetOr<float>("bodyHeight", 0.0f, platform::NonNegative);
}

void ReadFeedbacks(const platform::JsonCursor& f, CharacterTemplate& t) {
  for (const auto& [role, effects] : f.Members()) {
    bool known = false;
    for (const std::string& r : kFeedbackRoles) known = known || r == role;
    if (!known) f[role].Fail("expected a feedback role (freeze, unFreeze, boost, iceField, initialBoost, attack)");
    t.feedbacks[role] = platform::ParseFeedbackEffects(effects);
  }
}

// The freeze sensor's reach: its angle, ranges and heights, and the layers it sees.
void ReadFrostgaze(const platform::JsonCursor& s, CharacterTemplate::SensorSpec& sensor) {
  s.ExpectOnly({"vision_angle", "vision_range", "vision_near_range", "vision_height_above", "vision_height_below",
                "touch_range", "vision_mask"});
  sensor.angle = s.GetOr<float>("vision_angle", sensor.angle, platform::InRange(0.01, 360.0));
  sensor.range = s.GetOr<float>("vision_range", sensor.range, platform::Positive);
  sensor.nearRange = s.GetOr<float>("vision_near_range", sensor.nearRange, platform::Positive);
  if (sensor.nearRange > sensor.range) s["vision_near_range"].Fail("expected a value <= vision_range");
  sensor.heightAbove = s.GetOr<float>("vision_height_above", sensor.heightAbove, platform::Positive);
  sensor.heightBelow = s.GetOr<float>("vision_height_below", sensor.heightBelow, platform::Positive);
  sensor.touchRange = s.GetOr<float>("touch_range", sensor.touchRange, platform::Positive);
  if (auto m = s.Find("vision_mask")) sensor.mask = ReadMask(*m);
}

// The vision cone drawn on the ground: its colours, how finely it is traced and how often, and what stops it.
void ReadVisionCone(const platform::JsonCursor& c, CharacterTemplate::ConeSpec& cone) {
  c.ExpectOnly({"show_two_levels", "cone_material", "cone_far_material", "precision", "refresh_rate", "obstacle_mask"});
  cone.twoLevels = c.GetOr<bool>("show_two_levels", false);
  cone.colour = c.GetOr<glm::vec4>("cone_material", cone.colour);
  cone.farColour = c.GetOr<glm::vec4>("cone_far_material", cone.farColour);
  cone.precision = c.GetOr<int>("precision", cone.precision, platform::InRange(1, 720));
  cone.refreshRate = c.GetOr<float>("refresh_rate", cone.refreshRate, platform::NonNegative);
  if (auto m = c.Find("obstacle_mask")) cone.mask = ReadMask(*m);
}

// What a king has and a fire character has not: eye height, freeze sensor, vision cone (optional) and
// the distance trigger.
void ReadKingParts(const platform::JsonCursor& json, CharacterTemplate& t) {
  t.eyeHeight = json.GetOr<float>("eyeHeight", t.eyeHeight, platform::Positive);
  ReadFrostgaze(json["frostgaze"], t.sensor);
  if (auto c = json.Find("visionCone")) {
    t.hasCone = true;
    ReadVisionCone(*c, t.cone);
  }
  const platform::JsonCursor d = json["distanceTrigger"];
  d.ExpectOnly({"radius"});
  t.proximityRadius = d.Get<float>("radius", platform::Positive);
}

}  // namespace

CharacterTemplate ReadCharacterTemplate(const platform::JsonCursor& json, platform::Content& content) {
  json.ExpectOnly({"kind", "ai", "animator", "agent", "trigger", "model", "outline", "iceBlock", "boostGlow", "crown",
                   "nameLabel", "helpBubble", "marker", "feedbacks", "eyeHeight", "frostgaze", "visionCone",
                   "distanceTrigger"});
  CharacterTemplate t;
  t.file = json.File();
  t.kind = json.Get<std::string>("kind", platform::OneOf({"fire", "king"})) == "fire" ? CharacterTemplate::Kind::Fire
                                                                                      : CharacterTemplate::Kind::King;
  const bool king = t.kind == CharacterTemplate::Kind::King;
  t.ai = json.GetOr<std::string>("ai", "");
  if (json.Has("animator")) t.animator = platform::AnimatorController::FromJson(content.Load(json["animator"]));
  if (!t.ai.empty()) CheckAiName(json["ai"], t.ai);
  if (auto a = json.Find("agent")) ReadAgent(*a, t.agent);
  const platform::JsonCursor trigger = json["trigger"];
  trigger.ExpectOnly({"radius", "height"});
  t.triggerRadius = trigger.Get<float>("radius", platform::Positive);
  t.triggerHeight = trigger.Get<float>("height", platform::Positive);
  t.model = ReadParts(json["model"]);
  if (t.model.empty()) json["model"].Fail("expected at least one part");
  if (auto o = json.Find("outline")) ReadOutline(*o, t);
  if (auto f = json.Find("iceBlock")) t.iceBlock = ReadParts(*f);
  if (auto f = json.Find("boostGlow")) t.boostGlow = ReadParts(*f);
  if (auto f = json.Find("crown")) t.crown = ReadParts(*f);
  if (auto n = json.Find("nameLabel")) ReadNameLabel(*n, t);
  if (auto b = json.Find("helpBubble")) ReadHelpBubble(*b, t);
  if (auto m = json.Find("marker")) ReadMarker(*m, king, t);
  if (auto f = json.Find("feedbacks")) ReadFeedbacks(*f, t);
  if (king) {
    ReadKingParts(json, t);
  } else {
    for (const char* key : {"frostgaze", "visionCone", "distanceTrigger", "crown"})
      if (json.Has(key)) json[key].Fail("only an ice king template has this");
    if (t.iceBlock.empty()) json["iceBlock"].Fail("expected the parts shown while frozen");
  }
  return t;
}

CharacterTemplate LoadCharacterTemplate(platform::Content& content, const std::string& file) {
  return ReadCharacterTemplate(content.Load(file), content);
}

// --- Building --------------------------------------------------------------------------------------
// A character is built in steps, in this order (the order components are added is the order the engine
// finds and updates them): body, model, character, name label, marker, feedback players and the side's
// own parts, then hooks, dressing and AI.

namespace {

// The root's identity and its body: agent, kinematic body and contact capsule.
void AddBody(platform::GameObject& root, const CharacterTemplate& t, bool king) {
  root.SetName(king ? "IceKing" : "FireChar");
  root.SetTag(king ? tags::kIceChar : tags::kFireChar);
  root.SetLayer(kCharacterLayer);

  auto& navAgent = root.AddComponent<platform::NavMeshAgent>();
  navAgent.radius = t.agent.radius;
  navAgent.height = t.agent.height;
  navAgent.speed = t.agent.speed;
  navAgent.angularSpeed = t.agent.angularSpeed;
  navAgent.acceleration = t.agent.acceleration;
  navAgent.stoppingDistance = t.agent.stoppingDistance;
  root.AddComponent<platform::Rigidbody>(true);
  auto& capsule = root.AddComponent<platform::CapsuleCollider>(t.triggerRadius, t.triggerHeight, true);
  capsule.SetCenter({0.0f, t.triggerHeight * 0.5f, 0.0f});
}

// Carries pointers from AddModel to the later steps and owns none of the objects. The ice block
// and the glow stay null when the template lists no parts for them.
struct BuiltModel {
  platform::GameObject* object = nullptr;
  platform::Animator* animator = nullptr;
  std::vector<platform::Renderable*> bodyParts;  // one per part of the template's model
  platform::GameObject* iceBlock = nullptr;
  platform::GameObject* glow = nullptr;
};

// The model object: animator, body parts, and the hidden ice block and boost glow.
BuiltModel AddModel(platform::GameObject& root, const CharacterTemplate& t) {
  BuiltModel built;
  platform::GameObject& modelObject = root.GetEngine().CreateObject("Model", &root.GetTransform());
  built.object = &modelObject;
  modelObject.SetLayer(kCharacterLayer);
  built.animator = &modelObject.AddComponent<platform::Animator>();
  // The Animator is added even without a controller, so the actor and the look get a valid pointer
  // in either case.
  if (t.animator) built.animator->SetController(*t.animator);
  // Parts are added in the template's order, which keeps bodyParts[i] the renderable of
  // t.model[i]. AddCharacter relies on this to find the outlined parts by index.
  for (const PartSpec& p : t.model) built.bodyParts.push_back(&AddPart(modelObject, p));
  if (!t.iceBlock.empty()) {
    built.iceBlock = &AddParts(modelObject, "IceBlock", t.iceBlock);
    built.iceBlock->SetActive(false);
  }
  if (!t.boostGlow.empty()) {
    built.glow = &AddParts(modelObject, "BoostGlow", t.boostGlow);
    built.glow->SetActive(false);
  }
  return built;
}

// The character component of the side, its outline and trail holder, and the look that switches parts.
Actor& AddCharacter(platform::GameObject& root, const CharacterTemplate& t, bool king, const BuiltModel& built,
                    const platform::ObjectTemplate& trailHolder) {
  Actor* actor = nullptr;
  if (king) {
    actor = &root.AddComponent<IceChar>();
  } else {
    actor = &root.AddComponent<FireChar>();
    root.AddComponent<VisionTarget>();
  }
  actor->animator = built.animator;
  actor->outlineWidth = t.outlineWidth;
  actor->outlineColour = t.outlineColour;
  for (size_t i = 0; i < t.model.size(); ++i)
    for (const std::string& name : t.outlined)
      if (t.model[i].name == name) actor->outlinable.push_back(built.bodyParts[i]);
  actor->bodyParts = built.bodyParts;
  actor->trailHelperPrefab = trailHolder;

  auto& characterLook = root.AddComponent<CharacterLook>();
  characterLook.animator = built.animator;
  characterLook.model = built.object;
  characterLook.iceBlock = built.iceBlock;
  characterLook.boostGlow = built.glow;
  return *actor;
}

// The label is a child of the root, so it moves with the character. It is returned as well as
// stored in the actor because AddFireParts still has to tell it about the help bubble, which
// doesn't exist yet.
NameText& AddNameLabel(platform::GameObject& root, const CharacterTemplate& t, Actor& actor) {
  platform::GameObject& label = root.GetEngine().CreateObject("NameLabel", &root.GetTransform());
  label.GetTransform().SetLocalPosition(t.nameOffset);
  auto& worldText = label.AddComponent<platform::WorldText>();
  worldText.fontSize = t.nameFontSize;
  auto& nameText = label.AddComponent<NameText>();
  nameText.SetText(t.nameText);
  actor.nameText = &nameText;
  return nameText;
}

void AddMarker(platform::GameObject& root, const CharacterTemplate& t, bool king) {
  auto& marker = root.AddComponent<Target>();
  marker.isKing = king;
  marker.arrowWanted = t.markerArrow;
  marker.boxWanted = t.markerBox;
  marker.offset = t.markerOffset;
  marker.bodyRadius = t.markerBodyRadius;
  marker.bodyHeight = t.markerBodyHeight;
  marker.SetEnabled(t.markerEnabled);
}

// The king's own parts: attack feedback, eye, freeze sensor with its view cone, proximity sphere.
void AddKingParts(platform::GameObject& root, const CharacterTemplate& t, IceChar& ice) {
  platform::Engine& engine = root.GetEngine();
  ice.attackFeedback = AddFeedback(root, t, "attack");

  // The sensor sits on the root but is handed this child's transform, so the eye height is set by
  // moving the child and leaves the root alone.
  platform::GameObject& eye = engine.CreateObject("Eye", &root.GetTransform());
  eye.GetTransform().SetLocalPosition({0.0f, t.eyeHeight, 0.0f});
  auto& frostgaze = root.AddComponent<Frostgaze>();
  frostgaze.vision_angle = t.sensor.angle;
  frostgaze.vision_range = t.sensor.range;
  frostgaze.vision_near_range = t.sensor.nearRange;
  frostgaze.vision_height_above = t.sensor.heightAbove;
  frostgaze.vision_height_below = t.sensor.heightBelow;
  frostgaze.touch_range = t.sensor.touchRange;
  frostgaze.vision_mask = t.sensor.mask;
  frostgaze.eye = &eye.GetTransform();
  if (t.hasCone) {
    // The lambda is stored in the sensor and may run long after this function has returned, so it
    // captures a copy of the cone's settings rather than a reference into the template.
    const CharacterTemplate::ConeSpec coneSpec = t.cone;
    frostgaze.vision_prefab = [coneSpec](platform::GameObject& o) {
      auto& vc = o.AddComponent<VisionCone>();
      vc.show_two_levels = coneSpec.twoLevels;
      vc.cone_material = coneSpec.colour;
      vc.cone_far_material = coneSpec.farColour;
      vc.precision = coneSpec.precision;
      vc.refresh_rate = coneSpec.refreshRate;
      vc.obstacle_mask = coneSpec.mask;
    };
  }
  // The proximity sphere has its own body, so its contacts reach the trigger and not the king.
  platform::GameObject& proximity = engine.CreateObject("Proximity", &root.GetTransform());
  proximity.SetLayer(kCharacterLayer);
  proximity.AddComponent<platform::Rigidbody>(true);
  // The centre is fixed and does not follow triggerHeight; it coincides with the contact capsule's
  // centre only when that height is 1.6.
  proximity.AddComponent<platform::SphereCollider>(t.proximityRadius, true).SetCenter({0.0f, 0.8f, 0.0f});
  proximity.AddComponent<DistanceTrigger>();
}

// The fire character's own parts: its feedback players and the help bubble its name keeps clear of.
void AddFireParts(platform::GameObject& root, const CharacterTemplate& t, FireChar& fire, NameText& nameText) {
  fire.freezeFeedback = AddFeedback(root, t, "freeze");
  fire.unFreezeFeedback = AddFeedback(root, t, "unFreeze");
  fire.boostFeedback = AddFeedback(root, t, "boost");
  fire.iceFieldFeedback = AddFeedback(root, t, "iceField");
  platform::GameObject& helpBubble = AddParts(root, "HelpBubble", t.bubble);
  helpBubble.GetTransform().SetLocalPosition(t.bubbleOffset);
  helpBubble.AddComponent<HelpBubble>();
  // Hidden to begin with, but created even when the template has no bubble parts, so
  // fire.helpBubble and the KeepClearOf call below always have an object to refer to.
  helpBubble.SetActive(false);
  fire.helpBubble = &helpBubble;
  // A frozen character's name goes over its bubble: the label's middle a text half-height (about
  // 0.3 m from the game's camera) above the bubble's top.
  float bubbleTop = 0.0f;
  // Takes each part's offset as its middle, so its top is half its height above that. Starting
  // from 0 means the result never falls below the bubble's own origin, which is also the answer
  // for an empty bubble.
  for (const PartSpec& part : t.bubble) bubbleTop = std::max(bubbleTop, part.offset.y + part.size.y * 0.5f);
  constexpr float kNameOverBubble = 0.3f;  // [m]
  // The height is passed relative to the label's usual place, hence the subtraction. With a bubble
  // at 2.6 whose top is 0.5 above it and a label at 2.2, this is 2.6 + 0.5 + 0.3 - 2.2 = 1.2.
  nameText.KeepClearOf(helpBubble, t.bubbleOffset.y + bubbleTop + kNameOverBubble - t.nameOffset.y);
}

// Hooks, skins (or the king's default crown) and the AI named in the template.
void DressAndStartAi(platform::GameObject& root, const CharacterTemplate& t, bool king,
                     platform::GameObject& modelObject, Actor& actor, const ModelDresser& dresser,
                     const AiConfig& aiConfig) {
  // Footsteps, dust and attack bursts come from the model's animation events (content hook sets).
  ApplyContentHooks(modelObject, king ? "iceKing" : "fireChar");
  if (dresser) dresser(modelObject, actor, king);
  if (!dresser && king && !t.crown.empty()) AddParts(modelObject, "Crown", t.crown);

  if (!t.ai.empty()) {
    actor.aiComponent = CharacterAiRegistry::Of(root.GetEngine()).Create(t.ai, root, aiConfig);
    if (actor.aiComponent) actor.aiName = t.ai;
  }
}

}  // namespace

// Returns a callable that holds its own copy of the template, so it stays usable after this object
// is gone, and later edits to this object don't reach it. The copy is behind a shared pointer, so
// copies of the callable share one template instead of duplicating all its part lists.
platform::ObjectTemplate CharacterTemplate::Build(ModelDresser dresser, platform::ObjectTemplate trailHolder,
                                                  AiConfig config) const {
  auto shared = std::make_shared<const CharacterTemplate>(*this);
  return [shared, modelDresser = std::move(dresser), trailHolderTemplate = std::move(trailHolder),
          aiConfig = std::move(config)](platform::GameObject& root) {
    const CharacterTemplate& t = *shared;
    const bool king = t.kind == Kind::King;
    AddBody(root, t, king);
    // The model must come before the character component, which takes its animator, outlined
    // renderables, ice block and glow from this result.
    const BuiltModel built = AddModel(root, t);
    Actor& actor = AddCharacter(root, t, king, built, trailHolderTemplate);
    NameText& label = AddNameLabel(root, t, actor);
    AddMarker(root, t, king);
    actor.initialBoostFeedback = AddFeedback(root, t, "initialBoost");
    if (king) {
      // The static_cast is unchecked. It holds because AddCharacter created an IceChar under the
      // same king flag; the FireChar cast below rests on the same rule.
      AddKingParts(root, t, static_cast<IceChar&>(actor));
    } else {
      AddFireParts(root, t, static_cast<FireChar&>(actor), label);
    }
    DressAndStartAi(root, t, king, *built.object, actor, modelDresser, aiConfig);
  };
}

}  // namespace emberfrost
