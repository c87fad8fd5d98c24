#include "app/App.h"
#include "app/PostMatchAssembly.h"
#include "app/WanderScene.h"
#include "app/ServicesAssembly.h"

#include "ai/AIHelper.h"
#include "ai/AiComponents.h"

#include "core/ApplicationManager.h"
#include "core/GameData.h"
#include "core/GameSettings.h"
#include "core/LevelRules.h"
#include "characters/ActorTrailHelper.h"
#include "cosmetics/CosmeticContent.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "feedback/FeedbackAssembly.h"
#include "feedback/HookSets.h"
#include "match/CameraController.h"
#include "match/GameController.h"
#include "match/TimerHelper.h"
#include "platform/audio/AudioManager.h"
#include "platform/camera/CameraSystem.h"
#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"
#include "tools/AdminPanel.h"
#include "tools/TestScenes.h"
#include "tools/ToolScreens.h"
#include "world/MapController.h"
#include "ui/GameScreens.h"
#include "ui/UIController.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace emberfrost::app {

namespace {

constexpr const char* kStartupScene = "Startup";
constexpr const char* kGameSceneFile = "scenes/game.json";

platform::Content& GetContent(platform::Engine& engine) {
  platform::Content* content = engine.GetService<platform::Content>();
  if (!content) throw std::logic_error("the engine has no content service (InstallEngineServices first)");
  return *content;
}

// The one tuning record of the run: loaded with the first scene that needs it, then shared by every level
// (the developer panel's edits reach the next level).
GameData& SharedGameData(platform::Engine& engine) {
  if (GameData* data = engine.GetService<GameData>()) return *data;
  return engine.AddService(std::make_unique<GameData>(LoadGameData(GetContent(engine))));
}

// A sound-group field of a component's content: it must name a group of the sound bank.
std::string ReadSoundGroup(const platform::JsonCursor& fields, std::string_view key,
                           const platform::AudioManager* audio) {
  const platform::JsonCursor field = fields[key];
  std::string name = field.As<std::string>(platform::NotEmpty);
  if (audio && !audio->HasGroup(name)) field.Fail("names no sound group of sounds.json: \"" + name + "\"");
  return name;
}

void ReadGameControllerFields(const platform::JsonCursor& fields, GameController& gc,
                              const platform::AudioManager* audio) {
  fields.ExpectOnly({"SfxHelpOthers", "SfxHelpOthers2", "SfxFreeze", "SfxUnfreeze", "SfxLitCandle", "SfxCollectCoin",
                     "SfxGetBoost", "SfxAttack"});
  gc.SfxHelpOthers = ReadSoundGroup(fields, "SfxHelpOthers", audio);
  gc.SfxHelpOthers2 = ReadSoundGroup(fields, "SfxHelpOthers2", audio);
  gc.SfxFreeze = ReadSoundGroup(fields, "SfxFreeze", audio);
  gc.SfxUnfreeze = ReadSoundGroup(fields, "SfxUnfreeze", audio);
  gc.SfxLitCandle = ReadSoundGroup(fields, "SfxLitCandle", audio);
  gc.SfxCollectCoin = ReadSoundGroup(fields, "SfxCollectCoin", audio);
  gc.SfxGetBoost = ReadSoundGroup(fields, "SfxGetBoost", audio);
  gc.SfxAttack = ReadSoundGroup(fields, "SfxAttack", audio);
}

// The camera rig: the overview camera stands where the content puts it and looks at a point; the follow
// camera keeps its offset from the player's character. The overview must outrank the follow camera, and
// the follow camera must stay above the 0 the overview drops to when play starts.
CameraController& BuildCameraRig(platform::Engine& engine, const platform::JsonCursor& fields) {
  fields.ExpectOnly({"upperCam", "followCam"});
  const platform::JsonCursor upperFields = fields["upperCam"];
  const platform::JsonCursor followFields = fields["followCam"];
  upperFields.ExpectOnly({"priority", "position", "lookAt", "fieldOfView"});
  followFields.ExpectOnly({"priority", "followOffset", "fieldOfView"});
  const platform::InRange fieldOfView(1, 179);

  platform::GameObject& rig = engine.CreateObject("CameraRig");
  auto& controller = rig.AddComponent<CameraController>();
  platform::GameObject& upperObject = engine.CreateObject("UpperCam", &rig.GetTransform());
  upperObject.GetTransform().SetPosition(upperFields.Get<glm::vec3>("position"));
  upperObject.GetTransform().LookAt(upperFields.Get<glm::vec3>("lookAt"));
  auto& upper = upperObject.AddComponent<platform::VirtualCamera>();
  upper.fieldOfView = upperFields.Get<float>("fieldOfView", fieldOfView);
  auto& follow = engine.CreateObject("FollowCam", &rig.GetTransform()).AddComponent<platform::VirtualCamera>();
  follow.followOffset = followFields.Get<glm::vec3>("followOffset");
  follow.fieldOfView = followFields.Get<float>("fieldOfView", fieldOfView);
  follow.priority = followFields.Get<int>("priority", platform::Positive);
  upper.priority = upperFields.Get<int>("priority");
  if (upper.priority <= follow.priority)
    upperFields["priority"].Fail("must be above the follow camera's priority (" + std::to_string(follow.priority) +
                                 ")");
  controller.upperCam = &upper;
  controller.followCam = &follow;
  return controller;
}

// The start-up scene: one kept object with the long-lived components. ApplicationManager loads "Game"
// as it is created (at the end of the first frame).
void BuildStartup(platform::Engine& engine, std::optional<int> levelOption) {
  SharedGameData(engine);                              // a bad tuning record stops the game here, before any level
  InstallCosmeticContent(engine, GetContent(engine));  // and so does a bad catalogue or skin look
  InstallHookSets(engine, GetContent(engine));         // or a bad hook set
  platform::GameObject& root = engine.CreateObject("Application");
  engine.KeepAcrossLoads(root);
  auto& profile = root.AddComponent<ApplicationManager>();
  root.AddComponent<GameSettings>();
  AddServiceComponents(root);
  // --level plays that level without storing it.
  if (levelOption) profile.PlayLevel(*levelOption);
}

// "Game": loaded afresh for every level, retry and next level.
void BuildGame(platform::Engine& engine) {
  GameData& data = SharedGameData(engine);
  const platform::JsonCursor scene = GetContent(engine).Load(kGameSceneFile);
  scene.ExpectOnly({"GameController", "CameraRig"});
  auto* audio = engine.GetService<platform::AudioManager>();

  // The camera rig.
  CameraController& camera = BuildCameraRig(engine, scene["CameraRig"]);
  // The screens, with the on-screen joystick the player's controller reads.
  const GameScreens screens = BuildGameScreens(engine);
  camera.topBand = kHudPlayTopBand;
  camera.topBandLandscape = kHudPlayTopBandLandscape;
  camera.bottomBand = kHudBottomBand;
  // The feedback controller (haptics, bonus texts, coins flying to the gold counter) and the content hooks of
  // the level's candles, coins, grass and characters.
  InstallHookSets(engine, GetContent(engine));
  BuildFxController(engine, GetContent(engine), screens.canvas->GetTransform(),
                    *screens.ui->goldText->Object().GetComponent<platform::RectTransform>());
  ApplyResultScreenHooks(*screens.ui);

  // The match controller's object, with the components it finds beside it. Built inactive so that every
  // component is in place before any of them wakes.
  platform::GameObject& match = engine.CreateObject("GameController");
  match.SetActive(false);
  match.AddComponent<TimerHelper>();
  auto& gc = match.AddComponent<GameController>();
  // The AI roster; the character templates' AI components come from the registry it fills.
  RegisterAiComponents(engine);
  match.AddComponent<AIHelper>();
  // The cosmetics: the catalogue and ownership beside the match controller; the characters wear its skins
  // and the player's trail holder carries its trail effects.
  CosmeticContent& cosmetics = InstallCosmeticContent(engine, GetContent(engine));
  // The shop's pictures dress the body its preview character has.
  if (cosmetics.pictures.body.empty()) cosmetics.pictures.body = SharedLevelCatalogue(engine).fireChar.model;
  auto& shopHelper = match.AddComponent<CosmeticShopHelper>();
  auto& map = match.AddComponent<MapController>();
  map.SetCatalogue(SharedLevelCatalogue(engine), MakeModelDresser(cosmetics.wardrobe),
                   MakeTrailHolderTemplate(cosmetics.trails));
  // The developer panel behind the screen controller's admin button.
  screens.ui->adminPanel = &BuildAdminPanel(engine, screens.canvas->GetTransform(), data, &map).Object();
  ReadGameControllerFields(scene["GameController"], gc, audio);
  // The chains after the outcome, with the shop and the offer screens.
  AddPostMatchFlows(engine, match, shopHelper, screens, SharedLevelCatalogue(engine), cosmetics);

  GameController::Collaborators c;
  c.gameData = &data;
  // The level's rules, from the profile's level (level 1 without a profile).
  const auto* profile = engine.GetService<ApplicationManager>();
  const LevelCatalogue& catalogue = SharedLevelCatalogue(engine);
  c.levelRules = LevelRules::Make(profile ? profile->level() : 1, data, static_cast<int>(catalogue.regular.size()),
                                  &catalogue.difficulty);
  c.cameraController = &camera;
  c.uiController = screens.ui;
  c.dynamicJoystick = screens.joystick;
  c.audio = audio;
  gc.SetCollaborators(c);
  match.SetActive(true);
}

}  // namespace

std::string StartupSceneName(const Options& options) {
  return options.scene ? *options.scene : std::string(kStartupScene);
}

void RegisterScenes(platform::Engine& engine, const Options& options) {
  const std::optional<int> level = options.level;
  engine.RegisterScene(kStartupScene, [level](platform::Engine& e) { BuildStartup(e, level); });
  engine.RegisterScene(ApplicationManager::kGameScene, [](platform::Engine& e) { BuildGame(e); });
  RegisterWanderScene(engine);
  RegisterTestScenes(engine);  // "SkinTest", "NavMeshTester"
}

}  // namespace emberfrost::app
