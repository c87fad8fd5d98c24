#include "characters/ActorTrailHelper.h"

#include "characters/TrailEffect.h"
#include "match/ICosmeticCatalogue.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"

#include <string>

namespace emberfrost {

void ActorTrailHelper::Initialize(ICosmeticCatalogue& helper) {
  cosmeticShopHelper = &helper;
  const int id = helper.GetSelectedTrail();
  if (id == -1) return;
  if (id < 0 || id >= static_cast<int>(trails.size())) {
    platform::LogWarn("ActorTrailHelper: the selected trail " + std::to_string(id) +
                      " has no trail effect (there are " + std::to_string(trails.size()) + "); showing no trail");
    return;
  }
  Show(id);
}

void ActorTrailHelper::CollectTrail() {
  if (!cosmeticShopHelper) return;
  const TrailItemData* offer = cosmeticShopHelper->GetTrailOffer();
  // Every trail owned: nothing is on offer, and the player keeps the trail shown.
  if (!offer || offer->ID == lastCollectedTrail) return;
  // Checked before anything changes: with three templates, ids 0 to 2 pass, and an offer of 3
  // leaves both the current trail and the last collected id alone.
  if (offer->ID < 0 || offer->ID >= static_cast<int>(trails.size())) {
    platform::LogWarn("ActorTrailHelper: the offered trail " + std::to_string(offer->ID) +
                      " has no trail effect; the trail is left as it is");
    return;
  }
  lastCollectedTrail = offer->ID;
  // Hidden rather than destroyed: a pickup is touched inside a physics contact, where objects stay put.
  if (activeTrail) activeTrail->SetActive(false);
  Show(offer->ID);
}

void ActorTrailHelper::Show(int id) {
  // This overwrites the pointer to the previous effect, so a caller must hide that one first.
  activeTrail = &GetEngine().Instantiate(trails[static_cast<size_t>(id)], &GetTransform(), "Trail");
}

platform::ObjectTemplate MakeTrailHolderTemplate(const std::vector<TrailLook>& looks) {
  std::vector<platform::ObjectTemplate> effects;
  effects.reserve(looks.size());
  for (const TrailLook& look : looks) effects.push_back(MakeTrailTemplate(look));
  // The template owns its list of effects, so it stays usable after looks is gone, and each holder
  // gets its own copy.
  return [effects = std::move(effects)](platform::GameObject& root) {
    root.SetName("TrailHolder");
    root.AddComponent<ActorTrailHelper>().trails = effects;
  };
}

}  // namespace emberfrost
