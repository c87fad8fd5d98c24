#include "app/AutoplayReport.h"

#include "core/ApplicationManager.h"
#include "core/GameData.h"
#include "core/GameMode.h"
#include "core/LevelRules.h"
#include "match/GameController.h"
#include "world/MapController.h"

#include "platform/prefs/PrefsStore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <utility>

namespace emberfrost::app {

namespace {

// Keeps two decimals by rounding the hundredfold: 21.4837 becomes 2148.37, then 2148, then 21.48.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// The layout's name as the level builder picks it, by the level's rules.
std::string LayoutName(platform::Engine& engine, int level) {
  const LevelCatalogue& catalogue = SharedLevelCatalogue(engine);
  const LevelRules rules = LevelRules::Make(level, GameData{}, static_cast<int>(catalogue.regular.size()));
  const std::vector<LevelLayout>& list = rules.isTutorial ? catalogue.tutorials : catalogue.regular;
  if (rules.layoutPosition < 0 || rules.layoutPosition >= static_cast<int>(list.size())) return "";
  return list[static_cast<size_t>(rules.layoutPosition)].name;
}

}  // namespace

std::string FormatLevelReportJson(const LevelReport& r) {
  nlohmann::ordered_json j;
  j["level"] = r.level;
  j["layout"] = r.layout;
  j["bonus"] = r.bonus;
  j["side"] = r.side;
  j["skill"] = r.skill;
  j["outcome"] = r.outcome;
  // The key is written even for a win, with null as its value, so each object has the same set of
  // keys.
  j["reason"] = r.reason.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(r.reason);
  j["seconds"] = Round2(r.seconds);
  j["candles"] = r.candles;
  j["candlesLit"] = r.candlesLit;
  j["collectedGold"] = r.collectedGold;
  j["gold"] = r.gold;
  j["storedLevel"] = r.storedLevel;
  return j.dump();
}

std::string FormatLevelReportText(const LevelReport& r) {
  char line[512];
  std::snprintf(line, sizeof line, "level %d (%s%s) %s: %s%s%s in %.2f s, candles %d/%d, gold +%d -> %d, next level %d",
                r.level, r.layout.c_str(), r.bonus ? ", bonus" : "", r.side.c_str(), r.outcome.c_str(),
                r.reason.empty() ? "" : " by ", r.reason.c_str(), r.seconds, r.candlesLit, r.candles, r.collectedGold,
                r.gold, r.storedLevel);
  return line;
}

AutoplayReport::AutoplayReport(platform::Engine& engine, std::ostream& out, bool json, std::string skill)
    : engine_(engine), out_(out), json_(json), skill_(std::move(skill)) {
  // The engine now refers to this object, so the engine must outlive it: the destructor still
  // calls into the engine to deregister.
  engine_.AddSystem(this);
}

AutoplayReport::~AutoplayReport() { engine_.RemoveSystem(this); }

void AutoplayReport::OnSceneLoaded(const std::string& /*name*/) {
  // The chain of the level before ends with this load.
  if (pending_) Write();
  // The controller belongs to the loaded scene, so it is looked up anew after every load, and the
  // play clock starts over with it.
  match_ = engine_.FindObjectOfType<GameController>(true);
  playStart_.reset();
}

void AutoplayReport::OnLateFrame(float /*deltaTime*/) {
  if (!match_ || pending_) return;
  const GameController::MatchState state = match_->State();
  const double now = engine_.GetTime().time;
  if (state == GameController::MatchState::Running && !playStart_) playStart_ = now;
  if (state != GameController::MatchState::Won && state != GameController::MatchState::Lost) return;
  LevelReport r;
  r.level = match_->level();
  r.layout = LayoutName(engine_, r.level);
  r.bonus = match_->isBonusLevel();
  r.side = GameModeName(match_->gameMode());
  r.skill = skill_;
  const bool won = state == GameController::MatchState::Won;
  r.outcome = won ? "win" : "lose";
  r.reason = won ? "" : GameController::LoseGameReasonName(match_->loseGameReason());
  // Stays 0 when no frame ended in the Running state before the outcome.
  r.seconds = playStart_ ? now - *playStart_ : 0.0;
  r.candles = match_->targetCandleCount();
  if (const auto* map = match_->Object().GetComponent<MapController>()) r.candlesLit = map->lightedCandleCount;
  r.collectedGold = match_->collectedGold();
  pending_ = r;
}

void AutoplayReport::Finish() {
  if (pending_) Write();
}

void AutoplayReport::Write() {
  LevelReport r = *pending_;
  pending_.reset();
  if (const auto* profile = engine_.GetService<ApplicationManager>()) {
    r.gold = profile->gold();
    r.storedLevel = profile->level();
    if (const auto* store = engine_.GetService<platform::PrefsStore>())
      r.storedLevel = store->GetInt(profile->levelKey, 1);  // nothing stored yet: the first level
  }
  out_ << (json_ ? FormatLevelReportJson(r) : FormatLevelReportText(r)) << "\n";
  out_.flush();
  last_ = r;
  ++reported_;
}

}  // namespace emberfrost::app
