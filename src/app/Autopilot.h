#pragma once
// Autopilot: a computer player that uses only what a person uses. Before every frame it reads the scene
// as the previous frame left it and writes this frame's pointer events into the engine's Input: taps on
// buttons at the centre of their screen rectangles, and a press-and-drag on the floating joystick. It
// never calls the game, never draws from the engine's random source and never changes a scene object,
// so a recording of its input replays the same run without it.
//
// What it does, by the match controller's state:
//  - Menu: takes the boosted start when it is offered (and waits for the advertisement's answer), then
//    taps the side: the bonus button on bonus levels; otherwise the preferred side (--side fire|ice),
//    or, with auto, fire and ice in turn; a side the menu does not allow (tutorials) gives way to the
//    one it does.
//  - Starting, Running: steers. Fire side: towards the nearest unlit candle along a navigation path (on
//    bonus levels the nearest coin), a frozen friend first when it is nearly as close, away from an ice
//    king's view sector when it can; it stands still in a candle until it lights. Ice side: after the
//    nearest fire character that is not frozen.
//  - Won, Lost: takes every offer it is shown (bonus gold, trail, skin, the skip on the fail screen),
//    then the buttons that go on (decline, next, close). It taps nothing while an advertisement is
//    being fetched or shown.
//
// Skill (--skill): how well it plays, so that levels can be measured against people rather than
// against perfect reactions. The expert is the autopilot above. The others see the field late (they act
// on a picture of the kings, friends and candles some tenths of a second old), change their mind a few
// times a second at most, steer with a wobble and do not take the boosted start; the idle player picks
// the side and never touches the stick. Their draws (the wobble) come from a random source of their own,
// seeded from the run's seed: the run stays deterministic and the game's own draws are the same as
// without them, so a recording still replays without the autopilot.
#include "platform/runtime/Random.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Button;
class DynamicJoystick;
class Engine;
class Input;
class NavigationWorld;
}  // namespace platform

namespace emberfrost {
class FireChar;
class Frostgaze;
class GameController;
class MapController;
class UIController;
}  // namespace emberfrost

namespace emberfrost::app {

class Autopilot {
 public:
  enum class Side { Fire, Ice, Auto };
  enum class Skill { Expert, Casual, Novice, Idle };
  // What a skill does differently. Times in game seconds.
  struct SkillModel {
    double reaction = 0.0;       // [s] >= 0, how old the picture of kings, friends and candles it acts on is
    double replan = 0.15;        // [s] > 0, game time between two choices of goal
    int escapeHold = 3;          // [frames] >= 1, a way out of a king's reach once taken is kept this long
    float wobble = 0.0f;         // [deg] >= 0, largest steering error, drawn anew at every choice
    bool lookAhead = true;       // keeps clear of where a king will be a moment from now
    bool onScreenOnly = false;   // sees a king only while the camera shows him (and remembers him briefly)
    bool nearestCandle = false;  // heads for the nearest unlit candle in a straight line, guarded or not
    float shyDistance = 0.0f;    // [m] >= 0; above 0 it only shies from a king this near, not from his sight
    float thawReach = -1.0f;     // [m] a frozen friend is a goal only this near; below 0: anywhere
    bool takesBoost = true;      // takes the boosted start the menu offers
    bool steers = true;          // idle: false
  };
  // What a button is to the autopilot, from its object's name.
  enum class ButtonRole { Offer, GoOn, Ignore };

  static constexpr double kTapPause = 0.35;        // [s] real time between two taps (and after an ad)
  static constexpr double kReplanInterval = 0.15;  // [s] game time between two choices of target
  static constexpr float kStickReach = 0.8f;       // [0..1] of the joystick radius the finger is dragged

  // `seed`: the run's seed, from which the skill's own draws are seeded.
  explicit Autopilot(Side side, Skill skill = Skill::Expert, uint64_t seed = 1);
  // "fire", "ice" or "auto" (anything else: auto).
  static Side ParseSide(const std::string& name);
  // "expert", "casual", "novice" or "idle" (anything else: expert).
  static Skill ParseSkill(const std::string& name);
  static const char* SkillName(Skill skill);
  static SkillModel ModelOf(Skill skill);
  static ButtonRole RoleOf(const std::string& objectName);

  // Reads the scene and writes this frame's input. Call after Input::BeginFrame, before the host's
  // recording (HostInput::BeforeFrame) and Engine::Frame.
  void BeforeFrame(platform::Engine& engine);

  // For tests and tools.
  int Taps() const { return taps_; }
  // The names of the buttons tapped, oldest first: at least the last kTappedKept (a level's taps are a
  // handful), never more than twice as many.
  static constexpr size_t kTappedKept = 64;
  const std::vector<std::string>& TappedButtons() const { return tapped_; }
  bool IsSteering() const { return fingerDown_; }
  Skill GetSkill() const { return skill_; }

 private:
  void NewScene(platform::Engine& engine);
  void MenuStep(platform::Engine& engine, double now);
  void PostMatchStep(platform::Engine& engine, double now);
  void Steer(platform::Engine& engine);
  // The goal and, in `path`, the corners of the path measured to it (left as it was without a goal).
  std::optional<glm::vec3> ChooseFireGoal(platform::Engine& engine, const FireChar& player, bool& isCandle,
                                          std::vector<glm::vec3>& path);
  std::optional<glm::vec3> ChooseIceGoal(platform::Engine& engine, glm::vec3 from, std::vector<glm::vec3>& path);
  // Reads the kings, fire characters and candles into this frame's picture, and picks the picture the
  // skill acts on (seen_).
  void Look(platform::Engine& engine, double now);
  float Danger(glm::vec2 floorPoint) const;
  bool SafeWay(glm::vec2 a, glm::vec2 b) const;
  std::optional<glm::vec2> WayRoundStillKing(glm::vec2 from, glm::vec2 to) const;
  glm::vec2 AvoidKings(glm::vec3 position, glm::vec2 wanted, float speed);
  float PathLength(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>* corners) const;

  bool AdBusy(platform::Engine& engine) const;
  bool Tappable(platform::Engine& engine, platform::Button* button) const;
  void Tap(platform::Engine& engine, platform::Button& button, double now);
  void HoldStick(platform::Engine& engine, glm::vec2 worldDirection);
  void LiftFinger(platform::Input& input);

  Side side_;
  Skill skill_;
  SkillModel model_;
  platform::Random random_;  // the skill's draws only
  int levelsChosen_ = 0;     // sides tapped so far (auto alternates)
  // What it found in the current scene (valid until the next scene load).
  uint64_t sceneLoads_ = UINT64_MAX;
  GameController* match_ = nullptr;
  MapController* map_ = nullptr;
  UIController* ui_ = nullptr;
  platform::DynamicJoystick* joystick_ = nullptr;
  std::vector<platform::Button*> buttons_;
  std::vector<ButtonRole> roles_;  // of buttons_, worked out when they are listed
  double buttonsListedAt_ = -1.0;
  std::vector<std::string> tapped_;
  int taps_ = 0;

  // Taps: a press one frame, the release the next.
  bool releasePending_ = false;
  glm::vec2 tapAt_{0.0f};
  double nextTapTime_ = 0.0;
  double lastAdBusy_ = -1.0e9;      // [s] real time an advertisement was last pending
  std::set<uint64_t> offersTaken_;  // object ids, this scene
  bool boostTaken_ = false;
  bool sideTaken_ = false;

  // Steering: one finger on the joystick.
  bool fingerDown_ = false;
  glm::vec2 fingerBase_{0.0f};  // [window px]
  glm::vec2 fingerAt_{0.0f};

  // Path to the current goal, chosen again every kReplanInterval.
  std::vector<glm::vec3> path_;
  size_t pathIndex_ = 1;  // the corner it is heading for
  std::optional<glm::vec3> goal_;
  bool goalIsCandle_ = false;
  double nextReplan_ = 0.0;
  platform::NavigationWorld* nav_ = nullptr;
  glm::vec2 escape_{0.0f};  // the way out of a king's reach being taken
  int escapeFrames_ = 0;
  std::vector<Frostgaze*> kings_;
  std::vector<FireChar*> fireChars_;
  float wobble_ = 0.0f;  // [deg] the steering error of the current choice

  // What it saw: one picture per frame, kept as long as the reaction time needs.
  struct SeenKing {
    glm::vec2 at{0.0f}, eye{0.0f}, forward{0.0f, 1.0f};
    float touch = 1.0f, range = 5.0f, angle = 60.0f;  // [m], [m], [deg]
    bool known = false;
    double seenAt = -1.0e9;  // [s] game time it was last on screen
    double stillFor = 0.0;   // [s] how long it has stood on one spot
  };
  // Where each king (by kings_) last stopped, and since when it has stood there.
  struct KingStill {
    glm::vec2 at{0.0f};
    double since = 0.0;
    bool known = false;
  };
  std::vector<KingStill> still_;
  struct SeenFire {
    glm::vec3 at{0.0f};
    bool frozen = false;
    bool active = false;
  };
  struct Picture {
    double time = 0.0;
    std::vector<SeenKing> kings;   // by kings_
    std::vector<SeenFire> fires;   // by fireChars_
    std::vector<char> candlesLit;  // by map_->candles
  };
  std::deque<Picture> pictures_;
  Picture seen_;  // what its choices read this frame
};

}  // namespace emberfrost::app
