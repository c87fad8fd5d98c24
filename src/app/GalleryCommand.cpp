// The gallery: a fixed set of pictures of the game, to judge how it looks before and after a change.
// Each picture is its own fresh run (own engine, own empty profile, the same seed) brought to a moment
// of play by the autopilot or by the calls a flow makes, and drawn once it has settled.
#include "app/GalleryCommand.h"

#include "app/Autopilot.h"
#include "app/EngineSetup.h"
#include "app/Frames.h"
#include "app/WindowFrame.h"

#include "characters/FireChar.h"
#include "cosmetics/CosmeticContent.h"
#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticShopPanel.h"
#include "cosmetics/SkinProgressPanel.h"
#include "match/GameController.h"
#include "match/PostMatchFlows.h"
#include "platform/content/Content.h"
#include "platform/render/Screenshot.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/text/StringTable.h"
#include "platform/render/Window.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "ui/LanguagePanel.h"
#include "ui/MenuPanel.h"
#include "ui/PausePanel.h"
#include "ui/ResultPanels.h"
#include "ui/UIController.h"
#include "world/Candle.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace emberfrost::app {

namespace {

using State = GameController::MatchState;

// A moment of play: the level and side it starts from, what brings it there, how long it then settles.
struct Shot {
  std::string name;
  int level;
  const char* side;  // the autopilot's side, or nullptr for no autopilot
  // Called once per frame until it returns true; `seconds` is the game time since the scene was loaded.
  std::function<bool(platform::Engine&, double seconds)> reached;
  double settleSeconds;
  double timeoutSeconds = 240.0;
};

GameController* Match(platform::Engine& engine) { return engine.FindObjectOfType<GameController>(); }

bool InState(platform::Engine& engine, State state) {
  const GameController* match = Match(engine);
  return match && match->State() == state;
}

FireChar* PlayerFireChar(platform::Engine& engine) {
  for (FireChar* c : engine.FindObjectsOfType<FireChar>())
    if (c->IsPlayer()) return c;
  return nullptr;
}

// In the menu with the screens set up: a post-match screen or the shop is put over it.
bool InMenuFor(platform::Engine& engine, double seconds) { return InState(engine, State::Menu) && seconds > 1.0; }

UIController* Screens(platform::Engine& engine) { return engine.FindObjectOfType<UIController>(); }

void HideMenu(platform::Engine& engine) {
  if (UIController* ui = Screens(engine); ui && ui->menuPanel) ui->menuPanel->Object().SetActive(false);
}

const ShopData* Catalogue(platform::Engine& engine) {
  const CosmeticContent* content = engine.GetService<CosmeticContent>();
  return content ? &content->shop : nullptr;
}

// Running for `after` seconds since play started (the first frame seen running).
std::function<bool(platform::Engine&, double)> RunningFor(double after) {
  auto since = std::make_shared<std::optional<double>>();
  return [since, after](platform::Engine& engine, double seconds) {
    if (!InState(engine, State::Running)) return false;
    if (!*since) *since = seconds;
    return seconds - **since >= after;
  };
}

// The player's fire character frozen `after` seconds into play (no friend comes: the autopilot stops).
std::function<bool(platform::Engine&, double)> FrozenThen(double after, State until) {
  auto running = RunningFor(after);
  auto frozen = std::make_shared<bool>(false);
  return [running, frozen, until](platform::Engine& engine, double seconds) {
    if (!*frozen) {
      if (!running(engine, seconds)) return false;
      if (FireChar* player = PlayerFireChar(engine)) player->Freeze();
      *frozen = true;
    }
    return InState(engine, until);
  };
}

// A candle beside the player's character (the one the camera follows).
bool NearPlayer(platform::Engine& engine, const Candle& candle) {
  const FireChar* player = PlayerFireChar(engine);
  if (!player) return false;
  const glm::vec3 d = candle.GetTransform().Position() - player->GetTransform().Position();
  return d.x * d.x + d.z * d.z < 2.5f * 2.5f;
}

bool CandleBetween(platform::Engine& engine, float low, float high) {
  for (Candle* c : engine.FindObjectsOfType<Candle>())
    if (!c->IsLit() && c->DisplayedProgress() >= low && c->DisplayedProgress() < high && NearPlayer(engine, *c))
      return true;
  return false;
}

bool CandleLitByPlayer(platform::Engine& engine) {
  for (Candle* c : engine.FindObjectsOfType<Candle>())
    if (c->IsLit() && NearPlayer(engine, *c)) return true;
  return false;
}

// The shop opened from the menu, on its skins (the first tab) or on its trails.
bool ShopOpened(platform::Engine& e, double s) {
  if (!InMenuFor(e, s)) return false;
  if (UIController* ui = Screens(e)) ui->OnShopClick();
  return true;
}

bool TrailShopOpened(platform::Engine& e, double s) {
  if (!ShopOpened(e, s)) return false;
  if (auto* shop = e.FindObjectOfType<CosmeticShopPanel>()) shop->OnClickTrailTab();
  return true;
}

// The skin progress ring over the hidden menu for the shop's skin at `item` (the first when there are
// fewer), filling from `from` to `to`.
std::function<bool(platform::Engine&, double)> SkinProgressShown(size_t item, float from, float to) {
  return [item, from, to](platform::Engine& e, double s) {
    if (!InMenuFor(e, s)) return false;
    const ShopData* shop = Catalogue(e);
    UIController* ui = Screens(e);
    if (!shop || !ui || shop->skinItems.empty()) return true;
    HideMenu(e);
    LevelProgressData progress;
    progress.item = shop->skinItems.size() > item ? shop->skinItems[item] : shop->skinItems[0];
    progress.prevPercentage = from;
    progress.currPercentage = to;
    ui->ShowSkinProgress(
        progress, [](const SkinItemData&) {}, [] {});
    return true;
  };
}

bool TrailOfferShown(platform::Engine& e, double s) {
  if (!InMenuFor(e, s)) return false;
  const ShopData* shop = Catalogue(e);
  UIController* ui = Screens(e);
  if (!shop || !ui || shop->trailItems.empty()) return true;
  HideMenu(e);
  ui->ShowTrailOffer(
      shop->trailItems.front(), [](const TrailItemData&) {}, [] {});
  return true;
}

bool BonusGoldShown(platform::Engine& e, double s) {
  if (!InMenuFor(e, s)) return false;
  UIController* ui = Screens(e);
  if (!ui) return true;
  HideMenu(e);
  ui->ShowBonusGold(
      120, [] {}, [] {});
  return true;
}

// A won level's post-match chain played through as a player would: its skin progress, the offer watched
// and, for a bonus level, its gold offer passed first, until the shop opens with the reward.
std::function<bool(platform::Engine&, double)> ShopAfterReward() {
  return [started = std::make_shared<bool>(false)](platform::Engine& e, double s) {
    GameController* match = Match(e);
    auto* flows = match ? match->Object().GetComponent<PostMatchFlows>() : nullptr;
    UIController* ui = Screens(e);
    auto* progress = ui ? dynamic_cast<SkinProgressPanel*>(ui->skinProgressPanel) : nullptr;
    if (!flows || !progress || !ui->shopPanel) return InMenuFor(e, s);
    const bool shopShown = ui->shopPanel->Object().ActiveInHierarchy();
    if (!*started) {
      if (!InMenuFor(e, s)) return false;
      *started = true;
      HideMenu(e);
      flows->ShowSuccessFlow(*match);
    } else if (!shopShown && progress->purchaseButton && progress->purchaseButton->ActiveInHierarchy()) {
      progress->OnClickPurchase();
    } else if (BonusGoldPanel* bonus = ui->bonusGoldPanel;
               bonus && bonus->noThanksButton && bonus->noThanksButton->ActiveInHierarchy()) {
      bonus->OnClickNext();  // a bonus level's gold offer comes first
    }
    return shopShown;
  };
}

std::function<bool(platform::Engine&, double)> PausedAfter(double seconds) {
  return [running = RunningFor(seconds)](platform::Engine& e, double s) {
    if (!running(e, s)) return false;
    if (auto* pause = e.FindObjectOfType<PausePanel>(true)) pause->Open();
    return true;
  };
}

bool LanguageListOpened(platform::Engine& e, double s) {
  if (!InMenuFor(e, s)) return false;
  if (auto* languages = e.FindObjectOfType<LanguagePanel>(true)) languages->Open();
  return true;
}

// The shop opened, then the first skin tile's purchase button pressed (on its first frame the shop has
// no tiles yet).
std::function<bool(platform::Engine&, double)> SkinTriedWithoutGold() {
  return [opened = std::make_shared<bool>(false)](platform::Engine& e, double s) {
    if (!InMenuFor(e, s)) return false;
    UIController* ui = Screens(e);
    if (!ui) return true;
    if (!*opened) {
      ui->OnShopClick();
      *opened = true;
      return false;
    }
    // The tiles are made on the shop's first frame.
    auto* shop = e.FindObjectOfType<CosmeticShopPanel>();
    if (!shop || shop->skinItems.empty()) return s > 30.0;
    for (CosmeticItem* tile : shop->skinItems)
      if (tile->purchaseButton && tile->purchaseButton->Object().ActiveInHierarchy()) {
        tile->purchaseButton->Press();
        break;
      }
    return true;
  };
}

// The boosted start pressed in the menu: its rewarded video plays on the window's full-screen overlay.
bool RewardedVideoStarted(platform::Engine& e, double s) {
  if (!InMenuFor(e, s)) return false;
  if (auto* network = e.GetService<platform::AdNetwork>()) {
    platform::AdOverlay::Create(e, *network);
    if (UIController* ui = Screens(e); ui && ui->menuPanel) ui->menuPanel->OnClickStartWithBoost();
  }
  return true;
}

bool CandleHalfLit(platform::Engine& e, double) { return CandleBetween(e, 0.45f, 0.9f); }
bool CandleLit(platform::Engine& e, double) { return CandleLitByPlayer(e); }
bool LevelWon(platform::Engine& e, double) { return InState(e, State::Won); }

// The pictures, in the order they are taken: name, level, autopilot side, the moment, settling seconds.
std::vector<Shot> Shots() {
  std::vector<Shot> shots;
  shots.push_back({"01_menu", 7, nullptr, InMenuFor, 0.5});
  shots.push_back({"02_fire_play", 10, "fire", RunningFor(2.5), 0.0});
  shots.push_back({"03_ice_play", 7, "ice", RunningFor(2.5), 0.0});
  shots.push_back({"04_frozen_countdown", 10, "fire", FrozenThen(1.0, State::Running), 0.6});
  shots.push_back({"05_candle_lighting", 4, "fire", CandleHalfLit, 0.0});
  shots.push_back({"06_candle_lit", 4, "fire", CandleLit, 0.25});
  shots.push_back({"07_win_panel", 1, "fire", LevelWon, 1.2});
  shots.push_back({"08_fail_panel", 10, "fire", FrozenThen(0.5, State::Lost), 2.5});
  shots.push_back({"09_shop_skins", 7, nullptr, ShopOpened, 1.0});
  shots.push_back({"10_shop_trails", 7, nullptr, TrailShopOpened, 1.0});
  shots.push_back({"11_skin_progress_full", 7, nullptr, SkinProgressShown(1, 0.75f, 1.0f), 3.0});
  shots.push_back({"12_trail_offer", 7, nullptr, TrailOfferShown, 1.5});
  shots.push_back({"13_bonus_gold", 7, nullptr, BonusGoldShown, 1.5});
  // Level 6 (a bonus level) won: its progress fills the viking horns, the offer is watched and the shop
  // opens with them on the preview character.
  shots.push_back({"14_shop_after_reward", 6, nullptr, ShopAfterReward(), 1.0});
  // The skin progress ring at four fractions, each shown as it stands (no fill animation), side by side in
  // the folder as 16_progress_000 to 16_progress_100.
  for (const auto& [suffix, at] : std::vector<std::pair<const char*, float>>{
           {"000", 0.0f}, {"033", 1.0f / 3.0f}, {"066", 2.0f / 3.0f}, {"100", 1.0f}})
    shots.push_back({std::string("16_progress_") + suffix, 7, nullptr, SkinProgressShown(0, at, at), 3.0});
  // A crowded ice level: arrows only for fire characters out of sight, those along one edge grouped.
  shots.push_back({"18_ice_crowd_markers", 10, "ice", RunningFor(1.5), 0.0});
  // Paused in play: the panel over the level, as the pause button, Escape or leaving the window leave it.
  shots.push_back({"15_pause_panel", 7, "fire", PausedAfter(2.0), 0.5});
  // The language list over the menu, opened from its button.
  shots.push_back({"17_language_list", 7, nullptr, LanguageListOpened, 0.5});
  // The first tutorial's menu: the pointing hand under the fire button.
  shots.push_back({"19_tutorial_menu", 1, nullptr, InMenuFor, 0.5});
  // A skin the player cannot pay for: the shop's toast says why.
  shots.push_back({"20_not_enough_gold", 7, nullptr, SkinTriedWithoutGold(), 0.5});
  // A rewarded video under way (the boosted start's), on the window's full-screen overlay.
  shots.push_back({"21_rewarded_video", 7, nullptr, RewardedVideoStarted, 2.0});
  return shots;
}

// Plays one shot and leaves its last frame drawn in the window's back buffer. False when it never got there.
// `drawn` looks at the engine once the last frame is drawn.
bool PlayShot(const Shot& shot, const Options& base, WindowFrame& drawer, const std::filesystem::path& dataDir,
              glm::vec2 size, const std::function<void(platform::Engine&)>& drawn = {}) {
  Options options = base;
  options.dataDir = dataDir.string();
  options.level = shot.level;
  options.autoplay = shot.side != nullptr;
  platform::Engine engine(options.seed);
  // The headless host's services (silent sound, advertisements that answer by themselves), drawn.
  InstallEngineServices(engine, options, HostKind::Headless);
  RegisterScenes(engine, options);
  engine.LoadSceneNow(StartupSceneName(options));
  std::optional<Autopilot> pilot;
  if (shot.side) pilot.emplace(Autopilot::ParseSide(shot.side));
  platform::Input& input = engine.GetInput();
  input.SetScreenSize(size);
  const auto frame = [&](bool steer) {
    input.BeginFrame();
    if (pilot && steer) pilot->BeforeFrame(engine);
    engine.Frame(kFrameSeconds);
  };
  double seconds = 0.0;
  bool reached = false;
  for (; seconds < shot.timeoutSeconds && !engine.QuitRequested(); seconds += kFrameSeconds) {
    frame(true);
    if (shot.reached(engine, seconds)) {
      reached = true;
      break;
    }
  }
  if (!reached) return false;
  // Settling: nobody steers, so what the shot brought about stays in the picture.
  const auto settleFrames = static_cast<int>(shot.settleSeconds / kFrameSeconds + 0.5);
  for (int i = 0; i < settleFrames; ++i) frame(false);
  // Two drawn frames: the first makes the renderer's meshes and the interface's layout.
  for (int i = 0; i < 2; ++i) {
    if (i > 0) frame(false);
    drawer.Draw(engine);
  }
  if (drawn) drawn(engine);
  return true;
}

// The pictures' size the options ask for (the parser has checked it).
glm::ivec2 PictureSizeOf(const Options& options) {
  const auto size = ParsePictureSize(options.gallerySize);
  return size ? glm::ivec2(size->first, size->second) : glm::ivec2(540, 960);
}

std::unique_ptr<platform::Window> OpenOffscreenWindow(glm::ivec2 size) {
  // No display and no sound card needed: SDL's offscreen video and dummy audio.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::WindowConfig config;
  config.size = size;
  config.resizable = false;
  config.pacing = platform::FramePacing::Unlimited;
  return std::make_unique<platform::Window>(config);
}

std::string ObjectPath(const platform::GameObject& object) {
  std::string path = object.Name();
  for (const platform::Transform* t = object.GetTransform().Parent(); t; t = t->Parent())
    path = t->Object().Name() + "/" + path;
  return path;
}

// Whether `text`, outside its icons and placeholders, holds a letter the pseudo-language accents.
bool HasPlainLetters(std::string_view text) {
  const std::string_view accented = "ACDEGHIJKLNORSTUWYZacdeghijklnorstuwyz";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 8, "<sprite=") == 0) {
      i = std::min(text.find('>', i), text.size());
      continue;
    }
    if (accented.find(text[i]) != std::string_view::npos) return true;
  }
  return false;
}

// The fonts bake the characters of every language's texts.
std::vector<char32_t> ContentGlyphs(const Options& options) {
  platform::Content content(platform::Content::ResolveRoot(options.contentDir));
  return platform::StringTable::Load(content).Glyphs();
}

}  // namespace

std::vector<std::string> GalleryShotNames() {
  std::vector<std::string> names;
  for (const Shot& shot : Shots()) names.emplace_back(shot.name);
  return names;
}

int RunGallery(const Options& options) {
  const std::filesystem::path dir = options.galleryDir;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || !std::filesystem::is_directory(dir)) {
    std::cerr << "emberfrost: gallery: cannot make the folder " << dir << ": " << error.message() << "\n";
    return 2;
  }
  std::unique_ptr<platform::Window> window;
  try {
    window = OpenOffscreenWindow(PictureSizeOf(options));
  } catch (const platform::WindowError& e) {
    std::cerr << "emberfrost: gallery: cannot open an offscreen window: " << e.what() << "\n";
    return 2;
  }
  WindowFrame drawer(*window, ContentGlyphs(options));
  for (const Shot& shot : Shots()) {
    // Every shot starts from an empty profile of its own.
    const std::filesystem::path profile = dir / (std::string(".profile-") + shot.name);
    std::filesystem::remove_all(profile, error);
    // A text that does not show whole in the picture is said, not refused: the picture shows how it looks.
    const bool played = PlayShot(shot, options, drawer, profile, PictureSizeOf(options), [&](platform::Engine& engine) {
      for (const auto& fault : drawer.TextFaults(engine))
        std::cerr << "emberfrost: gallery: " << shot.name << ": " << fault.object << ": \"" << fault.text << "\" "
                  << fault.what << "\n";
    });
    std::filesystem::remove_all(profile, error);
    if (!played) {
      std::cerr << "emberfrost: gallery: the scene for " << shot.name << " (level " << shot.level
                << ") did not get there within " << shot.timeoutSeconds << " s of game time\n";
      return 2;
    }
    const std::filesystem::path file = dir / (std::string(shot.name) + ".png");
    if (!platform::SaveScreenshot(file.string())) {
      std::cerr << "emberfrost: gallery: could not write " << file << "\n";
      return 2;
    }
    window->Present();
    std::cout << file.string() << "\n";
  }
  return 0;
}

std::vector<std::string> GalleryTextFaults(const Options& options) {
  std::unique_ptr<platform::Window> window;
  try {
    window = OpenOffscreenWindow(PictureSizeOf(options));
  } catch (const platform::WindowError& e) {
    throw std::runtime_error(std::string("cannot open an offscreen window: ") + e.what());
  }
  WindowFrame drawer(*window, ContentGlyphs(options));
  std::vector<std::string> faults;
  // In the pseudo-language every letter of the table's texts that has an accented form has it: a shown
  // text with such a letter unaccented was written into the code.
  const bool pseudo = options.language == std::string(platform::StringTable::kPseudo);
  // The profiles of the shots live in memory: nothing is written.
  Options quiet = options;
  quiet.throwAwayData = true;
  for (const Shot& shot : Shots()) {
    const bool played = PlayShot(shot, quiet, drawer, {}, PictureSizeOf(options), [&](platform::Engine& engine) {
      for (const auto& fault : drawer.TextFaults(engine))
        faults.push_back(shot.name + ": " + fault.object + ": \"" + fault.text + "\" " + fault.what);
      if (!pseudo) return;
      // The list of languages shows each in its own name, whatever the language shown.
      std::vector<std::string> ownNames;
      for (const auto& info : platform::Texts(engine).Languages()) ownNames.push_back(info.name);
      for (const platform::Text* text : engine.FindObjectsOfType<platform::Text>())
        if (HasPlainLetters(text->GetText()) &&
            std::find(ownNames.begin(), ownNames.end(), text->GetText()) == ownNames.end())
          faults.push_back(shot.name + ": " + ObjectPath(text->Object()) + ": \"" + text->GetText() +
                           "\" does not come from the string table (it is not in the pseudo-language)");
    });
    if (!played) throw std::runtime_error("the scene for " + shot.name + " never got there");
    window->Present();
  }
  return faults;
}

}  // namespace emberfrost::app
