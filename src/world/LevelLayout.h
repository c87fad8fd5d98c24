#pragma once
// Level layouts from content (content/levels/*.json): a walled arena with its candles, spawn markers,
// the player marker, coins, ice fields, trail pickups, obstacles, decoration and, on tutorials, a
// patrolling king. Positions are [x, z] on the floor (y = 0).
//
//   {"name": "Meadow", "bonus": false,
//    "arena": {"width": 22, "depth": 22, "wallHeight": 1.2},
//    "candles": [[x, z]], "fireSpawners": [[x, z]], "iceSpawners": [[x, z]], "player": [x, z],
//    "coins": [[x, z]], "iceFields": [{"position": [x, z], "size": [w, d]}], "trails": [[x, z]],
//    "obstacles": [{"position": [x, z], "size": [w, h, d], "rotation": 0, "look": "rock"}],
//    "decoration": [{"kind": "grass", "position": [x, z]}],
//    "tutorialKing": {"position": [x, z], "waypoints": [[x, z]], "speed": 3},
//    "candleFocus": 40}
//
// candleFocus [%] 0..100: on the ice side, how often a computer fire character's decision heads for a
// candle while the king is away (see SimpleFireCharAI); the loop's factor scales it.
//
// Three files do the work: LevelLayoutReading.cpp reads a layout (ReadLevelLayout), LevelLayoutChecks.cpp
// checks it (CheckLayout, a table of named checks run in order), LevelLayoutBuilding.cpp builds its
// object tree (BuildLayoutTemplate).
//
// CheckLayout refuses (ContentError naming the file and entry) a layout whose markers lie outside
// the arena, whose candles, spawners or player marker cannot be reached from the player marker,
// without an ice spawner where the ice side can be chosen, or where a fire character would start
// inside a king's view sector or touch range (kings start facing +z) — it would freeze in the menu —
// or with a fire spawner within a candle's reach (its character would light it standing at the
// start), or with an obstacle whose top is level with the king's eye (see kEyeLevelMargin), or where the
// player's character (the player marker, and the first ice spawner where the ice side can be chosen)
// starts penned in: held towards the arena's centre it must reach open ground within kPenSeconds.
#include "characters/CharacterTemplate.h"
#include "core/Difficulty.h"
#include "platform/runtime/Engine.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <vector>

namespace platform {
class Content;
class JsonCursor;
}  // namespace platform

namespace emberfrost {

// The most entries of each kind a layout may hold (candles have theirs in kMaxCandlesPerLevel, the
// counter's steps). Far above what a level needs, low enough that a level stays quick to load and to
// play: coins, spawners, trails and ice fields are trigger volumes met by every character each physics
// step (10,000 coins on one spot made a frame take 0.3 s), and every entry is built into the scene.
// ReadLevelLayout refuses a list past its limit before reading its entries.
struct LayoutLimit {
  const char* key;   // the layout's field
  const char* what;  // its entries, for the message
  size_t most;
};
inline constexpr LayoutLimit kLayoutLimits[] = {
    {"fireSpawners", "fire spawners", 16}, {"iceSpawners", "ice spawners", 8}, {"coins", "coins", 200},
    {"trails", "trail pickups", 8},        {"iceFields", "ice fields", 16},    {"obstacles", "obstacles", 64},
    {"decoration", "decorations", 500},
};

struct LayoutBox {
  glm::vec2 position{0.0f};  // [m] centre on the floor
  glm::vec3 size{1.0f};      // [m] width (x), height, depth (z)
  float rotation = 0.0f;     // [deg] about y
  std::string look = "rock";
  std::string path;  // JSON path, for messages
};

struct LayoutPoint {
  glm::vec2 position{0.0f};
  std::string path;
};

struct LevelLayout {
  std::string file;
  std::string name;
  bool bonus = false;
  int candleFocus = DifficultyTable::kDefaultCandleFocus;  // [%]
  float width = 22.0f, depth = 22.0f, wallHeight = 1.2f;   // [m]
  std::vector<LayoutPoint> candles, fireSpawners, iceSpawners, coins, trails;
  LayoutPoint player;
  std::vector<LayoutBox> iceFields, obstacles;
  struct Decoration {
    std::string kind;
    glm::vec2 position{0.0f};
    float scale = 1.0f;
  };
  std::vector<Decoration> decoration;
  struct TutorialKing {
    LayoutPoint position;
    std::vector<glm::vec3> waypoints;
    float speed = 3.0f;
  };
  std::optional<TutorialKing> tutorialKing;

  static glm::vec3 World(glm::vec2 p) { return {p.x, 0.0f, p.y}; }
  bool Inside(glm::vec2 p, float margin = 0.0f) const;
};

LevelLayout ReadLevelLayout(const platform::JsonCursor& json);

// What the check needs of the characters.
struct LayoutCheckRules {
  bool iceSideChoosable = true;
  float agentRadius = 0.45f;             // [m]
  float fireTriggerRadius = 0.55f;       // [m] the fire character's contact capsule
  CharacterTemplate::SensorSpec sensor;  // the king's
  float eyeHeight = 1.2f;                // [m]
  // The player's speeds (the tuning record's), for the way out of the start.
  float firePlayerSpeed = 7.0f;  // [m/s] > 0
  float icePlayerSpeed = 5.0f;   // [m/s] > 0
};
// Where a fire character stands to light a candle: the radius of the candle's trigger volume.
inline constexpr float kCandleTriggerRadius = 1.1f;  // [m]
// The way out of a start: this long, held towards the centre, to ground clear this far all round.
inline constexpr float kPenSeconds = 2.0f;        // [s]
inline constexpr float kOpenGroundRadius = 1.5f;  // [m]
void CheckLayout(const platform::JsonCursor& json, const LevelLayout& layout, const LayoutCheckRules& rules);

// The king's sight ray runs level at his eye, so an obstacle blocks it when it stands taller than the
// eye. The check refuses obstacles whose top lies within this of the eye: they would block or not by
// how high the king happens to stand on the navigation mesh.
inline constexpr float kEyeLevelMargin = 0.1f;  // [m]
// Whether an obstacle of the layout stands between a king at `from` and `to` on the floor, above the
// height of an eye `eyeHeight` over the floor (what the game's sight ray hits).
bool LayoutBlocksSight(const LevelLayout& layout, glm::vec2 from, glm::vec2 to, float eyeHeight);

// The layout's object tree (root tagged "BonusLevel" on a bonus level). The tutorial king is built
// from `tutorialKing` with the layout's waypoints and speed.
platform::ObjectTemplate BuildLayoutTemplate(const LevelLayout& layout, const CharacterTemplate* tutorialKing,
                                             ModelDresser dresser = {});

}  // namespace emberfrost
