#include "cosmetics/CosmeticShopHelper.h"

#include "characters/ActorSkinHelper.h"
#include "core/ApplicationManager.h"
#include "core/LevelRules.h"
#include "cosmetics/CosmeticContent.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <algorithm>
#include <limits>

namespace emberfrost {

namespace {

// Ownership reads this when nothing is stored; anything else counts as owned.
constexpr int32_t kNotOwned = -1;
constexpr int32_t kOwned = 1;
// Trails are placed on every fourth level, and each pickup level starts the offer one position later.
constexpr int kLevelsPerTrailStep = 4;

}  // namespace

// Skins and trails have different prefixes, so a skin and a trail sharing an ID do not share an
// ownership record.
std::string PurchasedSkinKey(int id) { return std::string(CosmeticShopHelper::purchasedSkinKey) + std::to_string(id); }

std::string PurchasedTrailKey(int id) {
  return std::string(CosmeticShopHelper::purchasedTrailKey) + std::to_string(id);
}

CosmeticShopHelper::CosmeticShopHelper() = default;
// Defined here, where PrefsStore is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
CosmeticShopHelper::~CosmeticShopHelper() = default;

// Overwrites whatever the two selection fields held before with the stored values.
void CosmeticShopHelper::Awake() {
  platform::PrefsStore& store = Store();
  selectedSkinId = store.GetInt(selectedSkinKey, -1);
  selectedTrailId = store.GetInt(selectedTrailKey, -1);
  // The default look is always owned, so the shop offers it like any bought skin.
  store.SetInt(PurchasedSkinKey(-1), kOwned);
}

// Looks the store up on first use and caches it. The fallback store lives in memory and is owned
// by unsavedStore_, so purchases work but last only as long as this component. Setting store_ also
// keeps the error from being logged twice.
platform::PrefsStore& CosmeticShopHelper::Store() const {
  if (!store_) {
    store_ = GetEngine().GetService<platform::PrefsStore>();
    if (!store_) {
      platform::LogError("CosmeticShopHelper: the engine has no profile store; cosmetics are not saved");
      unsavedStore_ = platform::PrefsStore::InMemory();
      store_ = unsavedStore_.get();
    }
  }
  return *store_;
}

int CosmeticShopHelper::CurrentLevel() const {
  if (profile) return profile->CurrentLevel();
  if (const auto* app = GetEngine().GetService<ApplicationManager>()) return app->level();
  ReportNoProfile();
  return 1;
}

bool CosmeticShopHelper::PayGold(int price) {
  if (profile) return profile->PurchaseGold(price);
  if (auto* app = GetEngine().GetService<ApplicationManager>()) return app->PurchaseGold(price);
  ReportNoProfile();
  return false;
}

// Logs once per component, since the level and gold queries would otherwise repeat the error on
// every call.
void CosmeticShopHelper::ReportNoProfile() const {
  if (warnedNoProfile_) return;
  platform::LogError("CosmeticShopHelper: there is no profile; playing as level 1 with no gold");
  warnedNoProfile_ = true;
}

const ShopData* CosmeticShopHelper::Catalogue() const {
  if (shopData) return shopData;
  const CosmeticContent* installed = GetEngine().GetService<CosmeticContent>();
  return installed ? &installed->shop : nullptr;
}

const std::vector<SkinItemData>& CosmeticShopHelper::GetSkinItems() const {
  // The getter returns a reference, so the empty list must outlive the call.
  static const std::vector<SkinItemData> kNone;
  const ShopData* shop = Catalogue();
  return shop ? shop->skinItems : kNone;
}

const std::vector<TrailItemData>& CosmeticShopHelper::GetTrailItems() const {
  static const std::vector<TrailItemData> kNone;
  const ShopData* shop = Catalogue();
  return shop ? shop->trailItems : kNone;
}

void CosmeticShopHelper::SetSelectedSkin(int id) {
  selectedSkinId = id;
  Store().SetInt(selectedSkinKey, id);
  if (previewActor) previewActor->SetSkin(id);
}

void CosmeticShopHelper::SetSelectedTrail(int id) {
  selectedTrailId = id;
  Store().SetInt(selectedTrailKey, id);
}

// A skin of level 5 unlocks at current level 6, that is, once level 5 has been completed.
bool CosmeticShopHelper::IsSkinUnlocked(const SkinItemData& data) const { return data.level < CurrentLevel(); }

bool CosmeticShopHelper::IsSkinPurchased(int id) const {
  return Store().GetInt(PurchasedSkinKey(id), kNotOwned) != kNotOwned;
}

bool CosmeticShopHelper::IsTrailPurchased(int id) const {
  return Store().GetInt(PurchasedTrailKey(id), kNotOwned) != kNotOwned;
}

bool CosmeticShopHelper::PurchaseSkin(const SkinItemData& item, bool rewardedAd) {
  // The short circuit keeps a rewarded purchase from touching the gold at all.
  if (!rewardedAd && !PayGold(item.price)) return false;
  Store().SetInt(PurchasedSkinKey(item.ID), kOwned);
  SetSelectedSkin(item.ID);
  // Raised last, so listeners already find the skin owned and selected.
  onMakePurchase.Raise();
  return true;
}

void CosmeticShopHelper::PurchaseTrail(const TrailItemData& item) {
  Store().SetInt(PurchasedTrailKey(item.ID), kOwned);
  SetSelectedTrail(item.ID);
}

void CosmeticShopHelper::OnShopOpen() {
  if (previewActor) previewActor->SetSkin(selectedSkinId);
}

// Relies on the skins being listed by ascending level: the first one that fits becomes the target,
// and the one passed just before it sets the base.
std::optional<LevelProgressData> CosmeticShopHelper::GetCurrentProgress() const {
  const int completed = CurrentLevel() - 1;  // the level just completed
  // A rewarded-only skin is never a target and does not start a new stretch either: letting it move the
  // start would give negative progress, or a zero span when it shares the next skin's level.
  int base = 0;
  const SkinItemData* target = nullptr;
  for (const SkinItemData& entry : GetSkinItems()) {
    if (entry.isOnlyForShopRewarded) continue;
    // A skin whose level was just completed is still the target, so its progress reaches 1 before
    // the next stretch begins.
    if (entry.level >= completed) {
      target = &entry;
      break;
    }
    base = entry.level;
  }
  if (!target) return std::nullopt;

  LevelProgressData progress;
  progress.item = *target;
  const int span = target->level - base;
  if (span <= 0) {
    // Only a first skin of level 0 asked about before any level was completed: it is already earned.
    progress.prevPercentage = 1.0f;
    progress.currPercentage = 1.0f;
    return progress;
  }
  // With skins at levels 5 and 10 and current level 8, completed is 7, base 5 and span 5: before
  // is (6 - 5) / 5 = 0.2 and after is (7 - 5) / 5 = 0.4.
  const float before = static_cast<float>(std::max(0, completed - 1) - base) / static_cast<float>(span);
  const float after = static_cast<float>(completed - base) / static_cast<float>(span);
  progress.prevPercentage = std::clamp(before, 0.0f, 1.0f);
  progress.currPercentage = std::clamp(after, 0.0f, 1.0f);
  return progress;
}

const TrailItemData* CosmeticShopHelper::GetTrailOffer() const { return TrailOfferAt(CurrentLevel(), {}); }

const TrailItemData* CosmeticShopHelper::TrailOfferAt(int level, const std::vector<int>& alsoOwned) const {
  const std::vector<TrailItemData>& trails = GetTrailItems();
  const int count = static_cast<int>(trails.size());
  if (count == 0) return nullptr;
  const int start = ((level / kLevelsPerTrailStep) % count + count) % count;
  for (int step = 0; step < count; ++step) {
    const TrailItemData& trail = trails[static_cast<size_t>((start + step) % count)];
    const bool owned =
        IsTrailPurchased(trail.ID) || std::find(alsoOwned.begin(), alsoOwned.end(), trail.ID) != alsoOwned.end();
    if (!owned) return &trail;
  }
  return nullptr;
}

int CosmeticShopHelper::TrailFoundOnLevel(int trailId) const {
  std::vector<int> taken;  // offered at an earlier trail level and taken there
  int level = LevelRules::NextTrailLevel(CurrentLevel());
  for (size_t step = 0; step < GetTrailItems().size(); ++step) {
    const TrailItemData* offer = TrailOfferAt(level, taken);
    if (!offer) return -1;
    if (offer->ID == trailId) return level;
    taken.push_back(offer->ID);
    if (level == std::numeric_limits<int>::max()) return -1;
    level = LevelRules::NextTrailLevel(level + 1);
  }
  return -1;
}

}  // namespace emberfrost
