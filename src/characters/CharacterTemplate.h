#pragma once
// Character templates from content (content/templates/fire_char.json, ice_king.json): the object tree
// of a fire character or an ice king with its agent, trigger capsule, kinematic body, animator,
// character component, markers, sensor, name label, help bubble, feedback players, looks and AI.
//
// The AI component is named in content ("ai") and made by a factory the AI layer registers in the
// engine's CharacterAiRegistry; a name without a factory leaves the character without AI (one log
// line per name). The model's skins are put on by the dressing hook (cosmetics), when one is set.
#include "platform/anim/Animator.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/runtime/Engine.h"
#include "core/Looks.h"

#include <glm/vec3.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Content;
class JsonCursor;
}  // namespace platform

namespace emberfrost {

class Actor;

// What a layout may hand a character's AI (the tutorial king's patrol).
struct AiConfig {
  std::vector<glm::vec3> waypoints;
  std::optional<float> overrideSpeed;  // [units/s]
};

class CharacterAiRegistry {
 public:
  using Factory = std::function<platform::Component&(platform::GameObject& character, const AiConfig& config)>;
  static constexpr const char* kKnownNames[] = {"SimpleFireCharAI", "SimpleKingAI", "TutorialKingAI"};

  // The engine's registry (created on first use).
  static CharacterAiRegistry& Of(platform::Engine& engine);
  void Register(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }
  bool Has(const std::string& name) const { return factories_.count(name) > 0; }
  // Adds the named AI to the character; null (logged once per name) without a factory.
  platform::Component* Create(const std::string& name, platform::GameObject& character, const AiConfig& config);

 private:
  std::map<std::string, Factory> factories_;
  std::set<std::string> reported_;
};

// Puts skins (and a king's crown) on a character model and returns nothing; set by the cosmetics layer.
using ModelDresser = std::function<void(platform::GameObject& model, Actor& actor, bool isKing)>;

struct CharacterTemplate {
  enum class Kind { Fire, King };
  Kind kind = Kind::Fire;
  std::string file;                                      // where it was read
  std::string ai;                                        // AI component name ("" for none)
  std::optional<platform::AnimatorController> animator;  // the model's state machine, optional

  struct AgentSpec {
    float radius = 0.45f, height = 1.6f, speed = 5.0f, angularSpeed = 720.0f, acceleration = 40.0f,
          stoppingDistance = 0.05f;
  } agent;
  float triggerRadius = 0.45f;  // [m] the contact capsule
  float triggerHeight = 1.6f;   // [m]

  std::vector<PartSpec> model;        // the body
  std::vector<std::string> outlined;  // model part names that get the player's outline
  float outlineWidth = 0.06f;
  glm::vec4 outlineColour{1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<PartSpec> iceBlock;   // fire: shown while frozen
  std::vector<PartSpec> boostGlow;  // fire: shown while boosted
  std::vector<PartSpec> crown;      // king: the default look's crown (when no dresser supplies one)

  glm::vec3 nameOffset{0.0f, 2.2f, 0.0f};
  std::string nameText;  // the label's content text (tutorial levels keep it)
  float nameFontSize = 36.0f;
  glm::vec3 bubbleOffset{0.0f, 2.6f, 0.0f};
  std::vector<PartSpec> bubble;

  bool markerEnabled = false;
  bool markerArrow = true, markerBox = true;
  glm::vec3 markerOffset{0.0f, 1.0f, 0.0f};
  // [m] the body the marker stands for: while any of it is in view the character needs no arrow.
  float markerBodyRadius = 0.0f, markerBodyHeight = 0.0f;

  std::map<std::string, std::vector<platform::FeedbackEffect>> feedbacks;  // by role

  // King
  float eyeHeight = 1.2f;
  struct SensorSpec {
    float angle = 30, range = 10, nearRange = 5, heightAbove = 1, heightBelow = 10, touchRange = 1;
    uint32_t mask = 0xFFFFFFFFu;
  } sensor;
  bool hasCone = false;
  struct ConeSpec {
    bool twoLevels = false;
    glm::vec4 colour{0.55f, 0.85f, 1.0f, 0.35f}, farColour{0.55f, 0.85f, 1.0f, 0.18f};
    int precision = 60;
    float refreshRate = 0.0f;
    uint32_t mask = 0xFFFFFFFFu;
  } cone;
  float proximityRadius = 3.0f;

  // The tree, placed under `parent` by Engine::Instantiate. `config` goes to the AI factory.
  platform::ObjectTemplate Build(ModelDresser dresser = {}, platform::ObjectTemplate trailHolder = {},
                                 AiConfig config = {}) const;
};

inline constexpr const char* kFireCharTemplateFile = "templates/fire_char.json";
inline constexpr const char* kIceKingTemplateFile = "templates/ice_king.json";

// `content` resolves the animation controller file named in "animator".
CharacterTemplate ReadCharacterTemplate(const platform::JsonCursor& json, platform::Content& content);
CharacterTemplate LoadCharacterTemplate(platform::Content& content, const std::string& file);

}  // namespace emberfrost
