#pragma once
// The level-keyed rules the level builder and the characters read from the profile
// (ApplicationManager.instance.level). Without a profile (tests, tools) the level is the one last
// given to SetLevelWithoutProfile, 1 at first.
namespace emberfrost {

// The most candles a level may have: the HUD's candle counter shows one step per candle, and has this
// many (the level check refuses a layout with more).
inline constexpr int kMaxCandlesPerLevel = 12;

struct LevelRules {
  static int CurrentLevel();
  static bool IsTutorial() { return CurrentLevel() < 4; }           // levels 1, 2, 3
  static bool ManipulateCandleTime() { return CurrentLevel() == 3; }  // 7 s candles
  // 2, 6, 10, ...: level + 2 a multiple of 4, worked out without the sum (an edited profile can hold the
  // largest level, where level + 2 would overflow).
  static bool TrailsActive() { return CurrentLevel() % 4 == 2 || CurrentLevel() % 4 == -2; }
  static bool NamesShown() { return CurrentLevel() > 3; }
  static bool RandomSkinsAllowed() { return CurrentLevel() > 1; }
  // The sides the menu lets the player choose on `level`: the tutorials teach one side each (1 and 2 the
  // fire side, 3 the ice side); a bonus level is played on the fire side only.
  static bool FireSideOffered(int level) { return level != 3; }
  static bool IceSideOffered(int level, bool bonus) { return !bonus && level >= 3; }

  static bool HasProfile();
  static void SetLevelWithoutProfile(int level);
};

}  // namespace emberfrost
