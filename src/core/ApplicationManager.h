#pragma once
// ApplicationManager: the player's profile (current level and gold) and the level sequence.
//
// Lives on the start-up scene's object, which it keeps across scene loads; everyone finds it as an engine
// service while it lives (GetService<ApplicationManager>()). The stored values ("Level", "Coin" in the engine's PrefsStore service) are read once on
// creation and written at the moment they change; the in-memory values are the truth while the game
// runs. Every level, retry and next level is a fresh load of the scene "Game". What a level number means
// (tutorial, slow candles, ...) is LevelRules', made from this level where "Game" is assembled.
#include "core/GameMode.h"
#include "platform/runtime/Component.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class PrefsStore;
}

namespace emberfrost {

class ApplicationManager : public platform::Component {
 public:
  ApplicationManager();
  ~ApplicationManager() override;

  static constexpr const char* kGameScene = "Game";
  static constexpr int kTargetFrameRate = 60;

  std::string goldKey = "Coin";
  std::string levelKey = "Level";

  // Profile values (written only by the profile itself)
  int level() const { return level_; }
  int gold() const { return gold_; }

  // Level sequence
  void LevelCompleted();      // level + 1, stored; loads nothing
  void LevelFailed();         // the same level again
  void PlayNextLevel();       // the level advanced by LevelCompleted
  void PlayLevel(int level);  // jump to a level (developer panel); not stored
  // The same level again, played at once on `side` (the pause panel's restart): the next "Game" takes the
  // side with TakeReplaySide instead of waiting in its menu. Only the next load sees it.
  void ReplayLevel(GameMode side);
  std::optional<GameMode> TakeReplaySide();

  // Gold
  void SetGold(int c);
  bool PurchaseGold(int itemPrice);  // false (nothing changes) when the balance cannot cover it

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadGameScene();
  void Store(const std::string& key, int32_t value);

  int level_ = 1;
  int gold_ = 0;
  std::optional<GameMode> replaySide_;
  platform::PrefsStore* store_ = nullptr;
  std::unique_ptr<platform::PrefsStore> unsavedStore_;  // when the engine has no store service
};

}  // namespace emberfrost
