#include "cosmetics/CosmeticContent.h"

#include "characters/Actor.h"
#include "characters/ActorSkinHelper.h"
#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace emberfrost {

namespace {

CosmeticContent ReadCosmeticContent(platform::Content& content) {
  CosmeticContent cosmetics;
  cosmetics.wardrobe = LoadSkinWardrobe(content);
  cosmetics.trails = LoadTrailLooks(content);
  ShopChecks checks;
  checks.fireSkinIds = cosmetics.wardrobe.fire.skinIds;
  checks.kingSkinIds = cosmetics.wardrobe.king.skinIds;
  checks.trailEffectCount = static_cast<int>(cosmetics.trails.size());
  cosmetics.shop = LoadShopData(content, checks);
  return cosmetics;
}

// Cosmetic content read so far in this process, with every file it was read from: a later engine whose
// content holds the same text in each of them takes a copy instead of reading and checking it again.
struct ReadCosmetics {
  std::filesystem::path root;
  std::vector<std::pair<std::string, std::shared_ptr<const void>>> reads;  // name, token
  std::shared_ptr<const CosmeticContent> cosmetics;
};
struct ReadCosmeticSets {
  std::mutex mutex;
  std::vector<ReadCosmetics> entries;  // most recent last
};
ReadCosmeticSets& SharedReadCosmetics() {
  static ReadCosmeticSets sets;
  return sets;
}
constexpr size_t kCosmeticsKept = 4;

}  // namespace

CosmeticContent LoadCosmeticContent(platform::Content& content) {
  ReadCosmeticSets& kept = SharedReadCosmetics();
  std::vector<ReadCosmetics> candidates;
  {
    std::lock_guard lock(kept.mutex);
    for (const ReadCosmetics& e : kept.entries)
      if (e.root == content.Root()) candidates.push_back(e);
  }
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    bool same = true;
    for (const auto& [name, token] : it->reads) {
      try {
        if (content.Token(name) == token) continue;
      } catch (const platform::ContentError&) {
        // Gone or broken since: the full read below reports it where it is named.
      }
      same = false;
      break;
    }
    if (same) return *it->cosmetics;
  }
  std::vector<std::string> names;
  content.SetReadLog(&names);
  CosmeticContent cosmetics;
  try {
    cosmetics = ReadCosmeticContent(content);
  } catch (...) {
    content.SetReadLog(nullptr);
    throw;
  }
  content.SetReadLog(nullptr);
  ReadCosmetics entry{content.Root(), {}, std::make_shared<const CosmeticContent>(cosmetics)};
  for (const std::string& name : names) {
    const bool listed = std::any_of(entry.reads.begin(), entry.reads.end(), [&](const auto& r) { return r.first == name; });
    if (!listed) entry.reads.emplace_back(name, content.Token(name));
  }
  std::lock_guard lock(kept.mutex);
  kept.entries.push_back(std::move(entry));
  if (kept.entries.size() > kCosmeticsKept) kept.entries.erase(kept.entries.begin());
  return cosmetics;
}

CosmeticContent& InstallCosmeticContent(platform::Engine& engine, platform::Content& content) {
  if (CosmeticContent* installed = engine.GetService<CosmeticContent>()) return *installed;
  return engine.AddService(std::make_unique<CosmeticContent>(LoadCosmeticContent(content)));
}

std::function<void(platform::GameObject& model, Actor& actor, bool isKing)> MakeModelDresser(
    const SkinWardrobe& wardrobe) {
  return [&wardrobe](platform::GameObject& model, Actor& actor, bool isKing) {
    actor.actorSkinHelper = &DressModel(model, wardrobe, isKing ? wardrobe.king : wardrobe.fire);
  };
}

}  // namespace emberfrost
