#pragma once
// The post-match part of the "Game" scene: the cosmetic screens (shop, skin progress, trail offer) on the
// screens' overlay layer, the shop preview character, and the post-match flows on the match controller's
// object, driving the screen controller through a thin adapter.
namespace platform {
class Engine;
class GameObject;
}  // namespace platform

namespace emberfrost {
struct GameScreens;
struct LevelCatalogue;
struct CosmeticContent;
class CosmeticShopHelper;
}  // namespace emberfrost

namespace emberfrost::app {

// `match` is the match controller's object (still inactive); `catalogue` sits on it.
void AddPostMatchFlows(platform::Engine& engine, platform::GameObject& match, CosmeticShopHelper& catalogue,
                       const GameScreens& screens, const LevelCatalogue& levels, const CosmeticContent& cosmetics);

}  // namespace emberfrost::app
