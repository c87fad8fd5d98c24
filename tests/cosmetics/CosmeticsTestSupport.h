#pragma once
// Shared by the cosmetics and dressing tests: a profile that only counts level and gold, and a model with
// skin parts to watch.
#include "characters/ActorSkinHelper.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <map>
#include <string>
#include <vector>

namespace emberfrost::testing {

class TestProfile : public ICosmeticProfile {
 public:
  int level = 1;
  int gold = 0;
  int purchases = 0;  // successful debits

  int CurrentLevel() const override { return level; }
  bool PurchaseGold(int itemPrice) override {
    if (gold < itemPrice) return false;
    gold -= itemPrice;
    ++purchases;
    return true;
  }
};

// A model whose skins are one or two plain child objects each, named "<id>/<n>".
struct TestModel {
  platform::GameObject* root = nullptr;
  ActorSkinHelper* skins = nullptr;
  platform::GameObject* crown = nullptr;

  static TestModel Make(platform::Engine& engine, const std::vector<int>& ids, bool isKing, int partsPerSkin = 2) {
    TestModel model;
    model.root = &engine.CreateObject(isKing ? "King" : "Fire");
    model.skins = &model.root->AddComponent<ActorSkinHelper>();
    model.skins->isKing = isKing;
    for (int id : ids) {
      SkinData entry;
      entry.id = id;
      for (int n = 0; n < partsPerSkin; ++n)
        entry.parts.push_back(
            &engine.CreateObject(std::to_string(id) + "/" + std::to_string(n), &model.root->GetTransform()));
      model.skins->skinData.push_back(entry);
    }
    if (isKing) {
      model.crown = &engine.CreateObject("Crown", &model.root->GetTransform());
      model.skins->iceKingCrown = model.crown;
    }
    return model;
  }

  // The skin IDs whose parts are all shown; a skin with some parts shown and some hidden is reported as -99.
  std::vector<int> ShownSkins() const {
    std::vector<int> shown;
    for (const SkinData& entry : skins->skinData) {
      int active = 0;
      for (platform::GameObject* part : entry.parts) active += part->ActiveSelf() ? 1 : 0;
      if (active == static_cast<int>(entry.parts.size()))
        shown.push_back(entry.id);
      else if (active != 0)
        shown.push_back(-99);
    }
    return shown;
  }
};

}  // namespace emberfrost::testing
