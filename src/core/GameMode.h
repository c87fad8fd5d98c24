#pragma once
// GameMode: the side the player plays. Its value names go to analytics as text.
namespace emberfrost {

enum class GameMode { ICE = 0, FIRE = 1 };

// "ICE" or "FIRE".
constexpr const char* GameModeName(GameMode mode) { return mode == GameMode::FIRE ? "FIRE" : "ICE"; }

}  // namespace emberfrost
