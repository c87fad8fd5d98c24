#include "characters/ActorSkinHelper.h"

#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

namespace emberfrost {

void ActorSkinHelper::SetSkin(int id) {
  for (const SkinData& entry : skinData)
    for (platform::GameObject* part : entry.parts)
      if (part) part->SetActive(entry.id == id);
  if (isKing && iceKingCrown) iceKingCrown->SetActive(id == -1);
}

void ActorSkinHelper::GiveRandomSkin() {
  if (skinData.empty())
    throw platform::ContentError(sourceFile, sourcePath, "a character that may wear a random skin needs at least one skin");
  std::vector<int> ids;
  ids.reserve(skinData.size());
  for (const SkinData& entry : skinData) ids.push_back(entry.id);
  GetEngine().GetRandom().Shuffle(ids);
  SetSkin(ids.front());
}

}  // namespace emberfrost
