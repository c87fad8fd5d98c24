#pragma once
// The interface of the gameplay scene, laid out for a portrait phone (1080 x 1920 reference canvas) and,
// where that differs, for a landscape screen (1920 x 1080: the whole HUD along the edges, the menu and
// full-screen panels as a centred portrait column, the cards scaled to the height):
// the floating joystick under everything, the off-screen arrows, the top bar (level, timer, gold), the
// game panel with its candle counters, the steering hint, the frozen countdown, the main menu, the
// tutorial hand, the result panels and the advertisement spinner, wired to one UIController. Every
// panel starts hidden; the screen controller shows the menu when the match controller sets it up.
namespace platform {
class Canvas;
class DynamicJoystick;
class Engine;
class Transform;
}  // namespace platform

namespace emberfrost {

class IndicatorView;
class PausePanel;
class LanguagePanel;
class UIController;

struct GameScreens {
  platform::Canvas* canvas = nullptr;
  UIController* ui = nullptr;
  platform::DynamicJoystick* joystick = nullptr;  // disabled until the player's controller enables it
  IndicatorView* indicators = nullptr;
  // Where other screens of the scene go (the offer screens, the shop): above the result panels and
  // below the spinner.
  platform::Transform* overlayLayer = nullptr;
  PausePanel* pause = nullptr;         // the pause overlay of a level in play
  LanguagePanel* languages = nullptr;  // the language list, opened from the menu
};

GameScreens BuildGameScreens(platform::Engine& engine);

// Bands along the screen's edges that stay covered all through a level, in canvas units: the top bar
// (level, timer, gold) from the top edge, and the advertisement banner strip from the bottom edge.
// Texts placed in the scene (names over characters) are kept out of them.
inline constexpr float kHudTopBand = 156.0f;
inline constexpr float kHudBottomBand = 120.0f;
// In play the candle counter hangs below the top bar (to 312 below the edge on tutorials): the follow
// camera keeps the arena below it, so a character at the top wall is not hidden under its plates.
inline constexpr float kHudPlayTopBand = 320.0f;
// On a landscape screen the counter shares the top bar's row: in play the bar's band alone is covered.
inline constexpr float kHudPlayTopBandLandscape = 160.0f;

}  // namespace emberfrost
