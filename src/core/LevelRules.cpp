/*
 * Picks the level that the level-keyed rules read: the profile's while an ApplicationManager
 * exists, otherwise a fallback shared by the whole process.
 */
#include "core/LevelRules.h"

#include "core/ApplicationManager.h"

namespace emberfrost {

namespace {
int levelWithoutProfile = 1;
}

int LevelRules::CurrentLevel() {
  if (ApplicationManager::instance) return ApplicationManager::instance->level();
  return levelWithoutProfile;
}

bool LevelRules::HasProfile() { return ApplicationManager::instance != nullptr; }

void LevelRules::SetLevelWithoutProfile(int level) { levelWithoutProfile = level; }

}  // namespace emberfrost
