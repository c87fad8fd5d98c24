#include "core/ApplicationManager.h"

#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <limits>
#include <utility>

namespace emberfrost {

ApplicationManager::ApplicationManager() = default;
ApplicationManager::~ApplicationManager() = default;

void ApplicationManager::Awake() {
  platform::Engine& engine = GetEngine();
  engine.KeepAcrossLoads(Object());
  engine.AddServiceAs<ApplicationManager>(*this);
  engine.SetTargetFrameRate(kTargetFrameRate);

  store_ = engine.GetService<platform::PrefsStore>();
  if (!store_) {
    platform::LogError("ApplicationManager: the engine has no profile store; playing without saving");
    unsavedStore_ = platform::PrefsStore::InMemory();
    store_ = unsavedStore_.get();
  }
  gold_ = store_->GetInt(goldKey, 0);
  level_ = store_->GetInt(levelKey, 1);
  // Levels count from 1 and pick the tutorial layout by level - 1: a damaged or edited store must not
  // send the level builder outside its list. The stored value itself is left alone.
  if (level_ < 1) {
    platform::LogWarn("ApplicationManager: stored \"" + levelKey + "\" is " + std::to_string(level_) +
                      ", below the first level; playing level 1");
    level_ = 1;
  }
  // Every debit checks the balance first, so only an edited store holds a negative one. It is kept as
  // stored (gold earned adds to it; no purchase can be paid until it covers the price), and said.
  if (gold_ < 0)
    platform::LogWarn("ApplicationManager: stored \"" + goldKey + "\" is " + std::to_string(gold_) +
                      ", below 0; kept as it is, so nothing can be bought until the gold earned covers it");
  LoadGameScene();
}

void ApplicationManager::OnDestroy() { GetEngine().RemoveService<ApplicationManager>(*this); }

void ApplicationManager::LevelCompleted() {
  // At the largest level the count stays put rather than wrap to a negative level.
  if (level_ < std::numeric_limits<int>::max()) ++level_;
  Store(levelKey, level_);
}

void ApplicationManager::LevelFailed() { LoadGameScene(); }

void ApplicationManager::PlayNextLevel() { LoadGameScene(); }

void ApplicationManager::ReplayLevel(GameMode side) {
  LoadGameScene();  // the load happens at the end of the frame
  replaySide_ = side;
}

std::optional<GameMode> ApplicationManager::TakeReplaySide() { return std::exchange(replaySide_, std::nullopt); }

void ApplicationManager::PlayLevel(int level) {
  if (level < 1) {
    platform::LogWarn("ApplicationManager: PlayLevel(" + std::to_string(level) +
                      ") is below the first level; playing level 1");
    level = 1;
  }
  level_ = level;
  LoadGameScene();
}

void ApplicationManager::SetGold(int c) {
  gold_ = c;
  Store(goldKey, gold_);
}

bool ApplicationManager::PurchaseGold(int itemPrice) {
  if (gold_ < itemPrice) return false;
  gold_ -= itemPrice;
  Store(goldKey, gold_);
  return true;
}

void ApplicationManager::LoadGameScene() {
  replaySide_.reset();  // every other load starts in the menu
  GetEngine().LoadScene(kGameScene);
}

void ApplicationManager::Store(const std::string& key, int32_t value) { store_->SetInt(key, value); }

}  // namespace emberfrost
