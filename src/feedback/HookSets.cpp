/*
 * Turns the JSON description of each role into a plain HookSet value, and later builds components
 * and particle children from that value on a game object. InstallHookSets loads the file and
 * registers the result as the engine's content hooks; Apply then finds the set of a role and hands
 * the object to ApplyTo. Names are checked while reading, where the error can point at the field,
 * so ApplyTo copies them without further checks. A set is not changed by being applied, so one set
 * can serve many objects.
 */
#include "feedback/HookSets.h"

#include "feedback/AnimationEventTriggers.h"
#include "feedback/GrassRandomHeight.h"
#include "feedback/SoundTriggers.h"
#include "platform/audio/AudioManager.h"
#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"

#include <memory>
#include <utility>

namespace emberfrost {

namespace {

// With allowEmpty a missing field and an empty text both mean "no sound" and give an empty name;
// without it both are errors. A null audio skips the bank check, so names are then accepted
// unchecked.
std::string ReadSound(const platform::JsonCursor& object, std::string_view key, const platform::AudioManager* audio,
                      bool allowEmpty) {
  std::optional<platform::JsonCursor> field = object.Find(key);
  if (!field) {
    if (allowEmpty) return {};
    // The optional is empty here, so the dereference below relies on this lookup throwing.
    object[key];  // fails with "missing field"
  }
  std::string name = field->As<std::string>();
  if (name.empty()) {
    if (allowEmpty) return name;
    field->Fail("expected a sound group name, found an empty text");
  }
  if (audio && !audio->HasGroup(name)) field->Fail("names no sound group of sounds.json: \"" + name + "\"");
  return name;
}

// Adds one layer per entry to a mask that starts with none, so an empty list gives a mask that
// matches nothing. One unknown name fails the whole list.
platform::LayerMask ReadLayers(const platform::JsonCursor& field) {
  platform::LayerMask mask = platform::LayerMask::Nothing();
  for (const platform::JsonCursor& entry : field.Elements()) {
    const std::string name = entry.As<std::string>();
    std::optional<int> layer = platform::LayerMask::NameToLayer(name);
    if (!layer) entry.Fail("names no physics layer: \"" + name + "\"");
    mask = mask.With(*layer);
  }
  return mask;
}

// Particles have to be read before AnimationEventTriggerGeneral, whose slots are checked against
// set.particles. Every part is optional, and a part that is absent leaves its field empty so that
// ApplyTo skips it.
HookSet ReadSet(const platform::JsonCursor& json, platform::Content& content, const platform::AudioManager* audio) {
  // A new kind of hook needs its key in this list as well as a block below.
  json.ExpectOnly({"animator", "particles", "AnimationEventTriggerGeneral", "AnimationEventTriggerFeedbackPlayer",
                   "PlaySoundOnStart", "PlaySoundOnTriggerEnter", "GrassRandomHeight"});
  HookSet set;
  // The value is the name of another content file, which is loaded and parsed here, not when the
  // set is applied.
  if (json.Has("animator")) set.animator = platform::AnimatorController::FromJson(content.Load(json["animator"]));

  if (auto list = json.Find("particles")) {
    for (const platform::JsonCursor& entry : list->Elements()) {
      entry.ExpectOnly({"name", "position", "settings"});
      HookSet::Particles p;
      p.name = entry.Get<std::string>("name", platform::NotEmpty);
      // Names must be unique because ApplyTo finds the systems by name: a second "Sparks" would
      // replace the first in its map, and no slot could reach the first one.
      for (const HookSet::Particles& other : set.particles)
        if (other.name == p.name) entry["name"].Fail("a second particle system named \"" + p.name + "\"");
      p.position = entry.GetOr("position", glm::vec3(0.0f));
      p.settings = platform::ParticleSettings::FromJson(entry["settings"]);
      set.particles.push_back(std::move(p));
    }
  }

  if (auto g = json.Find("AnimationEventTriggerGeneral")) {
    g->ExpectOnly({"_particle1", "_particle2", "_particle3", "_particle4", "playSound3D"});
    HookSet::General general;
    for (size_t i = 0; i < general.particles.size(); ++i) {
      // Keys count from one and the array from zero: i = 0 reads "_particle1" and i = 3 reads
      // "_particle4".
      const std::string key = "_particle" + std::to_string(i + 1);
      std::optional<platform::JsonCursor> slot = g->Find(key);
      if (!slot) continue;
      std::string name = slot->As<std::string>();
      // An empty name passes as found, so "" leaves a slot empty just as a missing key does.
      bool found = name.empty();
      for (const HookSet::Particles& p : set.particles) found = found || p.name == name;
      if (!found) slot->Fail("names no particle system of this set's \"particles\": \"" + name + "\"");
      general.particles[i] = std::move(name);
    }
    general.playSound3D = g->GetOr("playSound3D", false);
    set.general = std::move(general);
  }

  if (auto f = json.Find("AnimationEventTriggerFeedbackPlayer")) {
    f->ExpectOnly({"feedback"});
    set.feedbackPlayer = platform::ParseFeedbackEffects((*f)["feedback"]);
    // Only sound effects that carry a name are checked, and only with a bank at hand. The error is
    // placed at the whole "feedback" field, so the name in its text tells which effect is meant.
    for (const platform::FeedbackEffect& effect : *set.feedbackPlayer)
      if (effect.kind == platform::FeedbackEffect::Kind::Sound && audio && !effect.name.empty() &&
          !audio->HasGroup(effect.name))
        (*f)["feedback"].Fail("names no sound group of sounds.json: \"" + effect.name + "\"");
  }

  if (auto s = json.Find("PlaySoundOnStart")) {
    s->ExpectOnly({"sfx1", "sfx2", "sfx3", "playSound3D"});
    HookSet::OnStart onStart;
    onStart.sfx1 = ReadSound(*s, "sfx1", audio, true);
    onStart.sfx2 = ReadSound(*s, "sfx2", audio, true);
    onStart.sfx3 = ReadSound(*s, "sfx3", audio, true);
    onStart.playSound3D = s->GetOr("playSound3D", false);
    set.onStart = std::move(onStart);
  }

  if (auto t = json.Find("PlaySoundOnTriggerEnter")) {
    t->ExpectOnly({"soundToPlay", "_layerMask"});
    HookSet::OnTriggerEnter onEnter;
    // Unlike the start sounds this one is required: a missing or empty name fails.
    onEnter.soundToPlay = ReadSound(*t, "soundToPlay", audio, false);
    onEnter.layerMask = ReadLayers((*t)["_layerMask"]);
    set.onTriggerEnter = std::move(onEnter);
  }

  if (auto g = json.Find("GrassRandomHeight")) {
    g->ExpectOnly({"minHeight", "maxHeight"});
    HookSet::Grass grass;
    // A bound that is not given keeps its default from HookSet::Grass, and the comparison below
    // uses it too: minHeight 2.0 on its own fails against the default maximum of 1.75. Equal
    // bounds are accepted and give a fixed height.
    grass.minHeight = g->GetOr("minHeight", grass.minHeight, platform::Positive);
    grass.maxHeight = g->GetOr("maxHeight", grass.maxHeight, platform::Positive);
    if (grass.maxHeight < grass.minHeight)
      (*g)["maxHeight"].Fail("must not be below minHeight (" + std::to_string(grass.minHeight) + ")");
    set.grass = grass;
  }
  return set;
}

}  // namespace

// Only the animator is reused when the object already has one. Particle children and hook
// components are added anew on each call, so applying a set twice to one object doubles them.
void HookSet::ApplyTo(platform::GameObject& object) const {
  platform::Engine& engine = object.GetEngine();
  if (animator) {
    platform::Animator* target = object.GetComponent<platform::Animator>();
    if (!target) target = &object.AddComponent<platform::Animator>();
    target->SetController(*animator);
  }

  // Lives only for this call, to turn slot names into pointers. The trigger component keeps those
  // raw pointers to systems on the child objects.
  std::map<std::string, platform::ParticleSystem*, std::less<>> made;
  for (const Particles& p : particles) {
    platform::GameObject& child = engine.CreateObject(p.name, &object.GetTransform());
    child.SetLayer(object.Layer());
    child.GetTransform().SetLocalPosition(p.position);
    auto& system = child.AddComponent<platform::ParticleSystem>();
    // ApplySettings takes no argument, so the settings have to be stored in the system first.
    system.settings = p.settings;
    system.ApplySettings();
    made[p.name] = &system;
  }
  auto slot = [&made](const std::string& name) -> platform::ParticleSystem* {
    // An empty slot name finds nothing, because reading refuses a particle system without a name,
    // and so becomes a null pointer.
    auto it = made.find(name);
    return it == made.end() ? nullptr : it->second;
  };

  if (general) {
    auto& trigger = object.AddComponent<AnimationEventTriggerGeneral>();
    trigger._particle1 = slot(general->particles[0]);
    trigger._particle2 = slot(general->particles[1]);
    trigger._particle3 = slot(general->particles[2]);
    trigger._particle4 = slot(general->particles[3]);
    trigger.playSound3D = general->playSound3D;
  }
  if (feedbackPlayer) {
    auto& player = object.AddComponent<platform::FeedbackPlayer>();
    player.effects = *feedbackPlayer;
    // Added after the player, so that its Awake initialises a player that has its effects.
    object.AddComponent<AnimationEventTriggerFeedbackPlayer>().feedback = &player;
  }
  if (onStart) {
    // The fields are filled after the component is added; that is early enough, since its Start
    // reads them only on its first frame.
    auto& hook = object.AddComponent<PlaySoundOnStart>();
    hook.sfx1 = onStart->sfx1;
    hook.sfx2 = onStart->sfx2;
    hook.sfx3 = onStart->sfx3;
    hook.playSound3D = onStart->playSound3D;
  }
  if (onTriggerEnter) {
    auto& hook = object.AddComponent<PlaySoundOnTriggerEnter>();
    hook.soundToPlay = onTriggerEnter->soundToPlay;
    hook._layerMask = onTriggerEnter->layerMask;
  }
  if (grass) {
    auto& hook = object.AddComponent<GrassRandomHeight>();
    hook.minHeight = grass->minHeight;
    hook.maxHeight = grass->maxHeight;
  }
}

// Null for an unknown role. The pointer leads into the map, so it holds only while that entry and
// this object exist.
const HookSet* HookSets::Find(std::string_view role) const {
  auto it = sets.find(role);
  return it == sets.end() ? nullptr : &it->second;
}

void HookSets::Apply(platform::GameObject& object, std::string_view role) const {
  if (const HookSet* set = Find(role)) set->ApplyTo(object);
}

HookSets ReadHookSets(const platform::JsonCursor& json, platform::Content& content,
                      const platform::AudioManager* audio) {
  HookSets out;
  // One bad set throws out of the loop, so no partly filled collection is returned.
  for (const auto& [role, set] : json.Members()) out.sets.emplace(role, ReadSet(set, content, audio));
  return out;
}

const HookSets& InstallHookSets(platform::Engine& engine, platform::Content& content) {
  // The cast gives null both when no hooks are registered and when the registered ones are of
  // another type; in either case the file is loaded below.
  if (const auto* installed = dynamic_cast<const HookSets*>(engine.GetService<IContentHooks>())) return *installed;
  // The audio manager has to be a service by now for sound names to be checked. Reading finishes
  // before AddService, so a content error leaves nothing registered.
  HookSets sets = ReadHookSets(content.Load(HookSets::kFile), content, engine.GetService<platform::AudioManager>());
  auto& installed = engine.AddService<IContentHooks>(std::make_unique<HookSets>(std::move(sets)));
  return static_cast<const HookSets&>(installed);
}

}  // namespace emberfrost
