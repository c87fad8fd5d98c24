#pragma once
// MapController: the level builder. It turns the level number into a playable arena and, once the
// player has chosen a side, one of its characters into the player's.
//
// CreateLevel(rules), in this order, each step as the level's rules say: place the layout (the rules'
// position in the tutorial or the regular list; a position outside the list is a ContentError);
// isBonusLevel from the root's "BonusLevel" tag; rebuild the navigation mesh; SetCandleData (the rules'
// candle time and the count handler on every candle; a bonus level's candles are lit at once and never
// counted); CreateActors (a fire character at every "FireCharSpawner", then a king at every
// "IceCharSpawner", markers hidden); CreatePossibleFirePlayer at
// the "PlayerPlaceholder"; trail pickups active only where the rules say; possibleIcePlayer = the first
// "IceChar".
// CreatePlayer(mode, ...): removes the chosen character's AI at once, adds the side's controller, gives
// the character the level's rules, dresses it (InitializePlayerSkins) and initialises the controller.
//
// Content: LoadContent reads content/levels/levels.json (the layout lists and the two character
// templates) and checks every layout (see LevelLayout.h).
#include <glm/vec2.hpp>
#include "characters/CharacterTemplate.h"
#include "characters/PlayerStick.h"
#include "core/GameMode.h"
#include "core/LevelRules.h"
#include "match/ILevelBuilder.h"
#include "platform/runtime/Component.h"
#include "core/Difficulty.h"
#include "world/LevelLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Content;
class DynamicJoystick;
class NavMeshSurface;
}  // namespace platform

namespace emberfrost {

class Candle;
class PickableTrailObject;
class FireChar;
class IceChar;
class Actor;
class IPlayerController;
class ICosmeticCatalogue;
struct GameData;

// The game's layouts and character templates, read and checked once.
struct LevelCatalogue {
  std::string file;
  std::vector<LevelLayout> tutorials;  // position 0 is level 1
  std::vector<LevelLayout> regular;    // position 0 is level 4
  DifficultyTable difficulty;          // the loops' table ("loops") and the regular layouts' candle focus
  CharacterTemplate fireChar;
  CharacterTemplate iceKing;
};
inline constexpr const char* kLevelCatalogueFile = "levels/levels.json";
LevelCatalogue LoadLevelCatalogue(platform::Content& content, const std::string& file = kLevelCatalogueFile);
// The run's catalogue, loaded from the engine's content service at first use and kept as a service.
const LevelCatalogue& SharedLevelCatalogue(platform::Engine& engine);

class MapController : public platform::Component, public ILevelBuilder {
 public:
  // Content
  std::vector<platform::ObjectTemplate> levelPrefabs;     // regular layouts
  std::vector<platform::ObjectTemplate> tutorialPrefabs;  // tutorial layouts
  platform::NavMeshSurface* navMeshSurface = nullptr;     // made on this object when not set
  platform::ObjectTemplate fireCharPrefab;
  platform::ObjectTemplate iceCharPrefab;
  ICosmeticCatalogue* cosmeticShopHelper = nullptr;
  std::string catalogueFile = kLevelCatalogueFile;  // named in layout errors
  // Set up the layouts and templates from the catalogue (dresser: the cosmetics' skin builder).
  void SetCatalogue(const LevelCatalogue& catalogue, ModelDresser dresser = {},
                    platform::ObjectTemplate trailHolder = {});
  void LoadContent(platform::Content& content, ModelDresser dresser = {}, platform::ObjectTemplate trailHolder = {});

  // ILevelBuilder
  void Initialize(const GameData& data) override { gameData = &data; }
  void CreateLevel(const LevelRules& rules) override;
  int GetTotalCandleCount() const override { return totalCandleCount; }
  bool IsBonusLevel() const override { return isBonusLevel; }
  IPlayerControl* CreatePlayer(GameMode mode, platform::DynamicJoystick* dynamicJoystick, bool startWithBoost) override;
  // The same with any stick (tests, tools); null uses the keyboard and controller axes.
  IPlayerController* CreatePlayer(GameMode mode, PlayerStick* stick, bool startWithBoost);
  int GetLevelCount() const { return static_cast<int>(levelPrefabs.size()) + 1; }

  // State, for the AI, the screens and tools
  const GameData* gameData = nullptr;
  std::vector<Candle*> candles;
  std::vector<PickableTrailObject*> pickableTrails;
  int totalCandleCount = 0;
  int lightedCandleCount = 0;
  bool isBonusLevel = false;
  FireChar* possibleFirePlayer = nullptr;
  platform::GameObject* possibleIcePlayer = nullptr;
  platform::GameObject* LevelRoot() const { return levelRoot_; }
  Actor* PlayerCharacter() const { return playerCharacter_; }
  IPlayerController* PlayerController() const { return playerController_; }
  int BuiltLevel() const { return rules_.level; }
  const LevelRules& Rules() const { return rules_; }
  // Width and depth of the built level's floor (x, z); zero before a level is built.
  glm::vec2 ArenaSize() const override;

  // Steps of CreateLevel, public for tools and tests.
  const platform::ObjectTemplate& GetLevelPrefab(const LevelRules& rules) const;
  void SetCandleData();
  void CreateActors();
  void CreatePossibleFirePlayer();
  void CreatePickableTrailObjects();
  void OnTrailCollect();

 private:
  platform::GameObject& Place(const platform::ObjectTemplate& prefab, platform::GameObject& marker);
  platform::GameObject* levelRoot_ = nullptr;
  Actor* playerCharacter_ = nullptr;
  IPlayerController* playerController_ = nullptr;
  std::unique_ptr<PlayerStick> ownedStick_;
  LevelRules rules_;
  float agentRadius_ = 0.45f;
};

}  // namespace emberfrost
