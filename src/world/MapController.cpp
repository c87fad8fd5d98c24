#include "world/MapController.h"

#include "characters/Actor.h"
#include "characters/FireChar.h"
#include "characters/PlayerControllers.h"
#include "core/GameData.h"
#include "core/Tags.h"
#include "match/ICosmeticCatalogue.h"
#include "platform/content/Content.h"
#include "platform/content/ContentReadCache.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "world/Candle.h"
#include "world/Pickups.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace emberfrost {

// --- Content ---------------------------------------------------------------------------------------

namespace {

LevelCatalogue ReadLevelCatalogue(platform::Content& content, const std::string& file) {
  const platform::JsonCursor root = content.Load(file);
  root.ExpectOnly({"fireChar", "iceKing", "tutorials", "regular", "loops"});
  LevelCatalogue c;
  c.file = root.File();
  c.fireChar = ReadCharacterTemplate(content.Load(root["fireChar"]), content);
  c.iceKing = ReadCharacterTemplate(content.Load(root["iceKing"]), content);
  if (c.fireChar.kind != CharacterTemplate::Kind::Fire) root["fireChar"].Fail("expected a fire character template");
  if (c.iceKing.kind != CharacterTemplate::Kind::King) root["iceKing"].Fail("expected an ice king template");

  LayoutCheckRules rules;
  rules.agentRadius = c.fireChar.agent.radius;
  rules.fireTriggerRadius = c.fireChar.triggerRadius;
  rules.sensor = c.iceKing.sensor;
  rules.eyeHeight = c.iceKing.eyeHeight;
  if (content.Exists(kGameDataFile)) {
    const GameData tuning = LoadGameData(content);
    rules.firePlayerSpeed = tuning.firePlayerSpeed;
    rules.icePlayerSpeed = tuning.icePlayerSpeed;
  }
  auto readList = [&](const char* key, std::vector<LevelLayout>& out, bool tutorial) {
    const platform::JsonCursor list = root[key];
    for (size_t i = 0; i < list.Size(); ++i) {
      const platform::JsonCursor layoutJson = content.Load(list.At(i));
      LevelLayout layout = ReadLevelLayout(layoutJson);
      // Tutorial levels 1 and 2 offer only the fire side.
      rules.iceSideChoosable = !tutorial || i >= 2;
      CheckLayout(layoutJson, layout, rules);
      if (tutorial && layout.bonus) layoutJson["bonus"].Fail("a tutorial level cannot be a bonus level");
      out.push_back(std::move(layout));
    }
  };
  readList("tutorials", c.tutorials, true);
  readList("regular", c.regular, false);
  if (auto loops = root.Find("loops")) {
    if (loops->Size() == 0) loops->Fail("expected at least one loop (or no \"loops\" at all)");
    for (const platform::JsonCursor& e : loops->Elements()) {
      e.ExpectOnly({"kingSpeed", "kingSight", "playerChase", "fireCandleTime", "iceCandleTime", "candleFocus"});
      LoopDifficulty d;
      d.kingSpeed = e.GetOr<float>("kingSpeed", d.kingSpeed, platform::InRange(0.25, 4.0));
      d.kingSight = e.GetOr<float>("kingSight", d.kingSight, platform::InRange(0.25, 4.0));
      d.fireCandleTime = e.GetOr<float>("fireCandleTime", d.fireCandleTime, platform::InRange(0.25, 4.0));
      d.iceCandleTime = e.GetOr<float>("iceCandleTime", d.iceCandleTime, platform::InRange(0.25, 4.0));
      d.candleFocus = e.GetOr<float>("candleFocus", d.candleFocus, platform::InRange(0.0, 10.0));
      d.playerChase = e.GetOr<int>("playerChase", d.playerChase, platform::InRange(0, 100));
      c.difficulty.loops.push_back(d);
    }
  }
  for (const LevelLayout& l : c.regular) c.difficulty.candleFocus.push_back(l.candleFocus);
  return c;
}

// Level catalogues read so far in this process, by file (see ContentReadCache): the layout checks cost
// more than the rest of a level's load.
platform::ContentReadCache<LevelCatalogue>& ReadCatalogues() {
  // A function-local static is constructed on the first call and then shared by every engine in
  // the process.
  static platform::ContentReadCache<LevelCatalogue> read(8);
  return read;
}

}  // namespace

LevelCatalogue LoadLevelCatalogue(platform::Content& content, const std::string& file) {
  return ReadCatalogues().Load(content, file, [&file](platform::Content& c) { return ReadLevelCatalogue(c, file); });
}

// The first call loads the catalogue and registers it as an engine service; later calls return
// that same object without touching the content service. The content service is therefore needed
// only while no catalogue is registered.
const LevelCatalogue& SharedLevelCatalogue(platform::Engine& engine) {
  if (const auto* c = engine.GetService<LevelCatalogue>()) return *c;
  platform::Content* content = engine.GetService<platform::Content>();
  if (!content) throw std::logic_error("MapController: the engine has no content service");
  return engine.AddService(std::make_unique<LevelCatalogue>(LoadLevelCatalogue(*content)));
}

void MapController::SetCatalogue(const LevelCatalogue& catalogue, ModelDresser dresser,
                                 platform::ObjectTemplate trailHolder) {
  catalogueFile = catalogue.file;
  tutorialPrefabs.clear();
  levelPrefabs.clear();
  for (const LevelLayout& l : catalogue.tutorials)
    tutorialPrefabs.push_back(BuildLayoutTemplate(l, &catalogue.iceKing, dresser));
  for (const LevelLayout& l : catalogue.regular)
    levelPrefabs.push_back(BuildLayoutTemplate(l, &catalogue.iceKing, dresser));
  fireCharPrefab = catalogue.fireChar.Build(dresser, trailHolder);
  iceCharPrefab = catalogue.iceKing.Build(dresser, trailHolder);
  agentRadius_ = catalogue.fireChar.agent.radius;
}

void MapController::LoadContent(platform::Content& content, ModelDresser dresser,
                                platform::ObjectTemplate trailHolder) {
  SetCatalogue(LoadLevelCatalogue(content, catalogueFile), std::move(dresser), std::move(trailHolder));
}

// --- Building --------------------------------------------------------------------------------------

const platform::ObjectTemplate& MapController::GetLevelPrefab(const LevelRules& rules) const {
  const int level = rules.level;
  const int position = rules.layoutPosition;
  if (rules.isTutorial) {
    if (position < 0 || position >= static_cast<int>(tutorialPrefabs.size()))
      throw platform::ContentError(catalogueFile, "/tutorials",
                                   "level " + std::to_string(level) + " needs tutorial layout " +
                                       std::to_string(position) + ", but the list holds " +
                                       std::to_string(tutorialPrefabs.size()));
    return tutorialPrefabs[static_cast<size_t>(position)];
  }
  if (levelPrefabs.empty())
    throw platform::ContentError(catalogueFile, "/regular",
                                 "level " + std::to_string(level) + " needs a regular layout, but the list is empty");
  if (position < 0 || position >= static_cast<int>(levelPrefabs.size()))
    throw platform::ContentError(catalogueFile, "/regular",
                                 "level " + std::to_string(level) + " needs regular layout " +
                                     std::to_string(position) + ", but the list holds " +
                                     std::to_string(levelPrefabs.size()));
  return levelPrefabs[static_cast<size_t>(position)];
}

// Measured from the built floor's collider, so it is zero before CreateLevel or when the layout
// has no such floor.
glm::vec2 MapController::ArenaSize() const {
  const platform::GameObject* floor = levelRoot_ ? levelRoot_->FindChild("Floor") : nullptr;
  const auto* box = floor ? floor->GetComponent<platform::BoxCollider>() : nullptr;
  return box ? glm::vec2(box->Size().x, box->Size().z) : glm::vec2(0.0f);
}

void MapController::CreateLevel(const LevelRules& rules) {
  rules_ = rules;
  const platform::ObjectTemplate& prefab = GetLevelPrefab(rules_);
  platform::Engine& e = GetEngine();
  levelRoot_ = &e.Instantiate(prefab, nullptr, "Layout");
  isBonusLevel = levelRoot_->CompareTag(tags::kBonusLevel);

  if (!navMeshSurface) {
    navMeshSurface = Object().GetComponent<platform::NavMeshSurface>();
    if (!navMeshSurface) {
      navMeshSurface = &Object().AddComponent<platform::NavMeshSurface>();
      navMeshSurface->settings.agentRadius = agentRadius_;
    }
  }
  navMeshSurface->BuildNavMesh();

  SetCandleData();
  CreateActors();
  CreatePossibleFirePlayer();
  CreatePickableTrailObjects();
  possibleIcePlayer = e.FindWithTag(tags::kIceChar);
}

void MapController::SetCandleData() {
  candles = GetEngine().FindObjectsOfType<Candle>();
  totalCandleCount = static_cast<int>(candles.size());
  for (Candle* candle : candles) {
    if (isBonusLevel) {
      candle->LightManually();
      continue;
    }
    candle->SetData(rules_.candleLitTime);
    candle->onLit.Subscribe(
        [this] {
          ++lightedCandleCount;
          onCandleLit.Raise(lightedCandleCount, totalCandleCount);
        },
        LifeToken());
  }
}

// The character is inactive while it moves, so its activation happens at the marker's position.
// Only the position is taken over, not the marker's rotation.
platform::GameObject& MapController::Place(const platform::ObjectTemplate& prefab, platform::GameObject& marker) {
  platform::GameObject& character = GetEngine().Instantiate(prefab);
  character.SetActive(false);
  character.GetTransform().SetPosition(marker.GetTransform().Position());
  marker.SetActive(false);
  character.SetActive(true);
  return character;
}

void MapController::CreateActors() {
  for (platform::GameObject* spawner : GetEngine().FindObjectsWithTag(tags::kFireCharSpawner))
    Place(fireCharPrefab, *spawner);
  for (platform::GameObject* spawner : GetEngine().FindObjectsWithTag(tags::kIceCharSpawner))
    Place(iceCharPrefab, *spawner);
}

void MapController::CreatePossibleFirePlayer() {
  platform::GameObject* marker = GetEngine().FindWithTag(tags::kPlayerPlaceholder);
  if (!marker)
    throw platform::ContentError(
        catalogueFile, "",
        "the layout of level " + std::to_string(rules_.level) + " has no \"PlayerPlaceholder\" marker");
  possibleFirePlayer = Place(fireCharPrefab, *marker).GetComponent<FireChar>();
}

void MapController::CreatePickableTrailObjects() {
  pickableTrails = GetEngine().FindObjectsOfType<PickableTrailObject>();
  const bool active = rules_.trailsActive;
  for (PickableTrailObject* pickup : pickableTrails) {
    if (active) {
      pickup->onCollect.Subscribe([this] { OnTrailCollect(); }, LifeToken());
    } else {
      pickup->Object().SetActive(false);
    }
  }
}

// Collecting one pickup marks all of them as collected, including the one just taken.
void MapController::OnTrailCollect() {
  for (PickableTrailObject* pickup : pickableTrails) pickup->AlreadyCollected();
}

// --- The player's character ------------------------------------------------------------------------

IPlayerControl* MapController::CreatePlayer(GameMode mode, platform::DynamicJoystick* dynamicJoystick,
                                            bool startWithBoost) {
  // The controller receives only a raw pointer, so the wrapper is kept here to outlive this call.
  ownedStick_ = WrapJoystick(dynamicJoystick);
  return CreatePlayer(mode, ownedStick_.get(), startWithBoost);
}

namespace {
// Removes, with immediate effect, the character's AI when it is the one named.
void RemoveAi(platform::GameObject& character, const char* name) {
  // Does nothing when the character has no AI or a different one.
  Actor* a = character.GetComponent<Actor>();
  if (!a || !a->aiComponent || a->aiName != name) return;
  character.RemoveComponent(*a->aiComponent);
  // Clearing pointer and name leaves no reference to the removed component and makes a second call
  // harmless.
  a->aiComponent = nullptr;
  a->aiName.clear();
}
}  // namespace

IPlayerController* MapController::CreatePlayer(GameMode mode, PlayerStick* stick, bool startWithBoost) {
  if (!stick) {
    if (!ownedStick_) ownedStick_ = std::make_unique<InputAxesStick>(GetEngine().GetInput());
    stick = ownedStick_.get();
  }
  platform::GameObject* character = nullptr;
  IPlayerController* controller = nullptr;
  if (mode == GameMode::FIRE) {
    if (!possibleFirePlayer) throw platform::ContentError(catalogueFile, "", "the fire side has no character to play");
    character = &possibleFirePlayer->Object();
    RemoveAi(*character, "SimpleFireCharAI");
    controller = &character->AddComponent<FirePlayerController>();
  } else {
    if (!possibleIcePlayer)
      throw platform::ContentError(
          catalogueFile, "",
          "the layout of level " + std::to_string(rules_.level) + " has no ice king for the ice side");
    character = possibleIcePlayer;
    // The chasing king's AI only: any other AI the character carries (a tutorial king's patrol) stays.
    RemoveAi(*character, "SimpleKingAI");
    controller = &character->AddComponent<IcePlayerController>();
    // The ice side's candle time (the loop's own); nothing has been lit yet, play starts later.
    for (Candle* candle : candles)
      if (candle) candle->SetData(rules_.iceCandleLitTime);
  }
  playerCharacter_ = character->GetComponent<Actor>();
  if (playerCharacter_) playerCharacter_->ApplyLevelRules(rules_);
  if (!cosmeticShopHelper) cosmeticShopHelper = Object().GetComponent<ICosmeticCatalogue>();
  if (playerCharacter_) playerCharacter_->InitializePlayerSkins(cosmeticShopHelper);
  static const GameData kDefaults{};
  controller->Initialize(gameData ? *gameData : kDefaults, stick, startWithBoost);
  playerController_ = controller;
  return controller;
}

}  // namespace emberfrost
