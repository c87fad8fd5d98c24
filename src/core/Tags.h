#pragma once
// The tags the game gives scene objects and recognises them by. World objects are told apart on contact
// by their tag (a contact handler tests them in a fixed order, first match wins); the layout's markers
// are found by theirs when a level is built. Each holds one tag.
namespace emberfrost::tags {

// Characters
inline constexpr char kFireChar[] = "FireChar";
inline constexpr char kIceChar[] = "IceChar";

// World objects touched in play
inline constexpr char kCandle[] = "Candle";
inline constexpr char kCoin[] = "Coin";
inline constexpr char kIceField[] = "IceField";
inline constexpr char kTrailObject[] = "TrailObject";

// Layout markers: the root of a bonus level, and where characters start
inline constexpr char kBonusLevel[] = "BonusLevel";
inline constexpr char kFireCharSpawner[] = "FireCharSpawner";
inline constexpr char kIceCharSpawner[] = "IceCharSpawner";
inline constexpr char kPlayerPlaceholder[] = "PlayerPlaceholder";

}  // namespace emberfrost::tags
