#include "core/LevelRules.h"

#include "core/GameData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace emberfrost {

LevelRules LevelRules::Make(int level, const GameData& tuning, int regularLayouts, const DifficultyTable* table) {
  LevelRules r;
  r.level = level;
  r.isTutorial = level <= kTutorialLevels;
  if (r.isTutorial) {
    r.layoutPosition = level - 1;
  } else {
    const int n = std::max(regularLayouts, 1);
    r.layoutPosition = (level - kTutorialLevels - 1) % n;
    r.loop = (level - kTutorialLevels - 1) / n;
  }
  // The tutorials teach one side each: the fire side on levels 1 and 2, the ice side on level 3.
  r.taughtSide = level == kSlowCandleLevel ? GameMode::ICE : GameMode::FIRE;
  r.fireSideOffered = !r.isTutorial || r.taughtSide == GameMode::FIRE;
  r.iceSideOffered = !r.isTutorial || r.taughtSide == GameMode::ICE;

  // The loop's difficulty; a loop past the table's end plays as its last one.
  LoopDifficulty loop;
  if (table && !table->loops.empty())
    loop = table->loops[static_cast<size_t>(std::min<int>(r.loop, static_cast<int>(table->loops.size()) - 1))];
  r.kingSpeed = tuning.iceKingSpeed * loop.kingSpeed;
  r.kingSight = loop.kingSight;
  int focus = DifficultyTable::kDefaultCandleFocus;
  if (table && !r.isTutorial && r.layoutPosition < static_cast<int>(table->candleFocus.size()))
    focus = table->candleFocus[static_cast<size_t>(r.layoutPosition)];
  r.candleFocus = std::clamp(static_cast<int>(std::lround(static_cast<float>(focus) * loop.candleFocus)), 0, 100);

  r.tuning = &tuning;
  r.candleLitTime = level == kSlowCandleLevel ? kSlowCandleTime : tuning.candleLitTime * loop.fireCandleTime;
  r.iceCandleLitTime = level == kSlowCandleLevel ? kSlowCandleTime : tuning.candleLitTime * loop.iceCandleTime;
  // 2, 6, 10, ...: level + 2 a multiple of 4, worked out without the sum (an edited profile can hold the
  // largest level, where level + 2 would overflow).
  r.trailsActive = TrailsActiveOn(level);

  r.namesShown = level > kTutorialLevels;
  r.randomSkins = level > 1;
  r.fireAIStandsStill = level == 1;
  r.fireAISlow = level == kSlowCandleLevel;
  r.playerChaseShare =
      level > kPlayerChaseAbove ? (table && !table->loops.empty() ? loop.playerChase : kPlayerChaseShare) : 0;
  return r;
}

bool LevelRules::TrailsActiveOn(int level) { return level % 4 == 2 || level % 4 == -2; }

int LevelRules::NextTrailLevel(int level) {
  const int from = std::max(level, 1);
  int next = from;
  while (!TrailsActiveOn(next) && next < std::numeric_limits<int>::max()) ++next;  // at most 3 steps
  return next;
}

}  // namespace emberfrost
