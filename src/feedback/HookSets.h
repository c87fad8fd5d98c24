#pragma once
// Hook sets: the animation and sound hooks (AnimationEventTriggers.h, SoundTriggers.h, GrassRandomHeight.h)
// that content hangs on the game's own objects, by role. A set may give the object's animator its state
// machine, add particle systems as named children, and add any of the five hook components with their
// fields (content/feedback/hooks.json):
//
//   {"candle": {
//      "animator": "anim/candle.json",
//      "particles": [{"name": "Sparks", "position": [0, 1.2, 0], "settings": {... ParticleSettings ...}}],
//      "AnimationEventTriggerGeneral": {"_particle1": "Sparks", "playSound3D": true},
//      "AnimationEventTriggerFeedbackPlayer": {"feedback": [... feedback effects ...]},
//      "PlaySoundOnStart": {"sfx1": "", "sfx2": "", "sfx3": "", "playSound3D": false},
//      "PlaySoundOnTriggerEnter": {"soundToPlay": "coin", "_layerMask": ["Character"]},
//      "GrassRandomHeight": {"minHeight": 0.8, "maxHeight": 1.4}}}
//
// The roles the game applies: "fireChar" and "iceKing" (the character's model, which holds its animator),
// "candle", "coin" and "grass" (a grass tuft of a layout), "youWinPanel" and "failPanel" (the result screens). Reading checks every sound name against the
// sound bank, every layer name, every particle slot against the set's particles and the height bounds;
// a problem is a ContentError at the field. A role that is not listed gets nothing.
#include "match/IContentHooks.h"
#include "platform/anim/Animator.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/LayerMask.h"

#include <glm/vec3.hpp>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class AudioManager;
class Content;
class Engine;
class GameObject;
class JsonCursor;
}  // namespace platform

namespace emberfrost {

struct HookSet {
  struct Particles {
    std::string name;
    glm::vec3 position{0.0f};  // [m] local to the object
    platform::ParticleSettings settings;
  };
  struct General {
    std::array<std::string, 4> particles;  // names of the set's particle children; "" = empty slot
    bool playSound3D = false;
  };
  struct OnStart {
    std::string sfx1, sfx2, sfx3;
    bool playSound3D = false;
  };
  struct OnTriggerEnter {
    std::string soundToPlay;
    platform::LayerMask layerMask = platform::LayerMask::Nothing();
  };
  struct Grass {
    float minHeight = 1.25f;
    float maxHeight = 1.75f;
  };

  std::optional<platform::AnimatorController> animator;
  std::vector<Particles> particles;
  std::optional<General> general;
  std::optional<std::vector<platform::FeedbackEffect>> feedbackPlayer;
  std::optional<OnStart> onStart;
  std::optional<OnTriggerEnter> onTriggerEnter;
  std::optional<Grass> grass;

  // Adds the set's parts to `object` (inactive objects included: everything wakes with the object).
  void ApplyTo(platform::GameObject& object) const;
};

class HookSets final : public IContentHooks {
 public:
  static constexpr const char* kFile = "feedback/hooks.json";

  std::map<std::string, HookSet, std::less<>> sets;

  const HookSet* Find(std::string_view role) const;
  // Nothing for a role without a set.
  void Apply(platform::GameObject& object, std::string_view role) const override;
};

// `audio` (optional) is the sound bank the names must be in; `content` resolves "animator" files.
HookSets ReadHookSets(const platform::JsonCursor& json, platform::Content& content,
                      const platform::AudioManager* audio);
// Loads content/feedback/hooks.json into the engine's content hooks (once; later calls return it).
const HookSets& InstallHookSets(platform::Engine& engine, platform::Content& content);

}  // namespace emberfrost
