#pragma once
// Actor: what every character of a level shares, fire character or ice king, player- or AI-driven.
// It owns the link to the navigation agent and the animation controller and offers the two ways a
// character moves:
//   MoveDirection(velocity)   player steering, once per physics step: the agent is moved by
//                             velocity * step (no path finding, kept on the mesh), the character
//                             faces the velocity at once, "Speed" = |velocity|, running.
//   SetDestination(target)    AI movement: the agent is released and follows a path at its own
//                             speed (SetSpeed) and turn rate (SetAngularSpeed); running.
// Stop() / Run() only say whether the character's controller is moving it (the walk animation);
// Stop() does not touch the agent.
//
// Walk animation, every late frame: an AI character that is running with an agent speed above 0.5
// shows the agent's actual speed; a running character otherwise keeps its value (the player's was
// set by MoveDirection); a character that is not running shows 0.
//
// Dressing (SetName, GiveRandomSkin, InitializePlayerSkins, CollectTrail) follows the level's rules,
// given by whoever places the character in the level (ApplyLevelRules): names shown or not, random skins
// allowed or not. A character never given them shows no name and wears no random skin.
#include "platform/runtime/Component.h"
#include "platform/runtime/Engine.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace platform {
class Animator;
class FeedbackPlayer;
class NavMeshAgent;
class Renderable;
class Rigidbody;
}  // namespace platform

namespace emberfrost {

class NameText;
class ActorSkinHelper;
class ActorTrailHelper;
class ICosmeticCatalogue;
struct LevelRules;

class Actor : public platform::Component {
 public:
  static constexpr float kAnimatedAgentSpeed = 0.5f;  // [units/s] AI walk animation follows the agent above this

  // Content references
  platform::Animator* animator = nullptr;
  std::vector<platform::Renderable*> outlinable;  // parts that get the outline (off by default)
  std::vector<platform::Renderable*> bodyParts;   // every part of the model (the player's are seen through)
  static constexpr glm::vec4 kSeenThroughColour{1.0f, 1.0f, 1.0f, 0.5f};
  float outlineWidth = 0.06f;  // [m] >= 0
  glm::vec4 outlineColour{1.0f, 1.0f, 1.0f, 1.0f};
  NameText* nameText = nullptr;
  ActorSkinHelper* actorSkinHelper = nullptr;
  platform::ObjectTemplate trailHelperPrefab;  // instantiated only for the player's character
  platform::FeedbackPlayer* initialBoostFeedback = nullptr;
  // The AI component the template gave this character and its content name ("SimpleKingAI", ...);
  // the level builder removes it by that name when the character becomes the player's.
  platform::Component* aiComponent = nullptr;
  std::string aiName;

  // State
  ActorTrailHelper* actorTrailHelper = nullptr;
  bool IsPlayer() const { return isPlayer_; }
  bool IsRunning() const { return isRunning_; }
  bool IsOutlineEnabled() const { return outlineEnabled_; }
  platform::NavMeshAgent* Agent() const { return agent_; }
  platform::Rigidbody* Body() const { return rb_; }

  // Movement
  glm::vec3 GetPosition() const;
  void MoveDirection(glm::vec3 velocity);
  void SetDestination(glm::vec3 targetPosition);
  void SetSpeed(float speed);
  void SetAngularSpeed(float angularSpeed);
  void Stop() { isRunning_ = false; }
  void Run() { isRunning_ = true; }
  void StopWalkAnimation();

  // Identity and looks
  void ApplyLevelRules(const LevelRules& rules);
  void SetAsPlayer();
  void SetName();
  void GiveRandomSkin(int probability);
  void InitializePlayerSkins(ICosmeticCatalogue* cosmeticShopHelper);
  void CollectTrail();
  void EnableOutline();
  void PlayInitialBoostFeedback();
  void StopInitialBoostFeedback();

  // Helpers for the animation controller (null-safe)
  void SetAnimFloat(const char* name, float value);
  void SetAnimBool(const char* name, bool value);
  void SetAnimTrigger(const char* name);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  platform::NavMeshAgent* agent_ = nullptr;
  platform::Rigidbody* rb_ = nullptr;
  bool isPlayer_ = false;
  bool namesShown_ = false;
  bool randomSkinsAllowed_ = false;
  bool isRunning_ = false;
  bool outlineEnabled_ = false;
};

}  // namespace emberfrost
