#include "characters/ActorSkinHelper.h"

#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"

#include <algorithm>
#include <string>

namespace emberfrost {

void ActorSkinHelper::SetSkin(int id) {
  for (const SkinData& entry : skinData)
    for (platform::GameObject* part : entry.parts)
      if (part) part->SetActive(entry.id == id);
  if (isKing && iceKingCrown) iceKingCrown->SetActive(id == -1);
}

void ActorSkinHelper::WearSelectedSkin(int id) {
  const bool known =
      id == -1 || std::any_of(skinData.begin(), skinData.end(), [id](const SkinData& entry) { return entry.id == id; });
  if (!known) {
    platform::LogWarn("ActorSkinHelper: the selected skin " + std::to_string(id) + " has no look (there are " +
                      std::to_string(skinData.size()) + "); showing the default look");
    id = -1;
  }
  SetSkin(id);
}

void ActorSkinHelper::GiveRandomSkin() {
  if (skinData.empty())
    throw platform::ContentError(sourceFile, sourcePath,
                                 "a character that may wear a random skin needs at least one skin");
  std::vector<int> ids;
  ids.reserve(skinData.size());
  for (const SkinData& entry : skinData) ids.push_back(entry.id);
  GetEngine().GetRandom().Shuffle(ids);
  SetSkin(ids.front());
}

}  // namespace emberfrost
