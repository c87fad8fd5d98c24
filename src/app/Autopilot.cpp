#include "app/Autopilot.h"

#include "characters/FireChar.h"
#include "characters/Frostgaze.h"
#include "core/GameMode.h"
#include "match/GameController.h"
#include "services/AdsManager.h"
#include "ui/IOfferPanels.h"
#include "ui/MenuPanel.h"
#include "ui/UIController.h"
#include "world/Candle.h"
#include "world/MapController.h"
#include "world/Pickups.h"

#include "platform/camera/CameraSystem.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DynamicJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace emberfrost::app {

namespace {

constexpr double kButtonRelist = 0.5;       // [s] real time between two scans for buttons after the level
constexpr double kAfterAdPause = 2.5;       // [s] an advertisement's answer may still be animating
constexpr float kWaypointReach = 0.35f;     // [m] a path corner this near counts as passed
constexpr float kCandleStand = 0.45f;       // [m] from a candle's centre: standing in it (its trigger is 1.1 m)
constexpr float kLookAhead = 0.35f;         // [s] of travel checked against the kings' sight
constexpr float kKingSpeed = 5.0f;          // [m/s] about how fast a king walks
constexpr float kNearKing = 4.5f;           // [m] this near a king is unsafe whichever way it faces
constexpr float kSightMargin = 1.2f;        // [m] beyond a king's sight range still kept clear of
constexpr float kAngleMargin = 20.0f;       // [deg] beyond half the view sector still kept clear of
constexpr float kTouchMargin = 1.0f;        // [m] beyond a king's touch range
constexpr int kCandidates = 3;              // goals (nearest in a straight line) whose paths are measured
constexpr float kThawPreference = 1.6f;     // a frozen friend wins over a candle up to this many times as far
constexpr double kKingMemory = 1.0;         // [s] a king gone off screen is still avoided where he was seen
constexpr float kStillRadius = 0.25f;       // [m] a king that stays this near one spot is standing still
constexpr double kStillPatience = 3.0;      // [s] ... and after this long is only kept out of the way of
constexpr float kStillAngleMargin = 10.0f;  // [deg] beyond half the view sector of a king standing still

glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }

bool Contains(const std::string& name, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (name.find(w) != std::string::npos) return true;
  return false;
}

glm::vec2 Rotate(glm::vec2 v, float degrees) {
  const float a = glm::radians(degrees);
  const float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

// A seed of its own for the skill's draws, so the game's draws stay those of the run's seed.
Autopilot::Autopilot(Side side, Skill skill, uint64_t seed)
    : side_(side), skill_(skill), model_(ModelOf(skill)), random_(seed ^ 0x5851f42d4c957f2dull) {}

Autopilot::Skill Autopilot::ParseSkill(const std::string& name) {
  if (name == "casual") return Skill::Casual;
  if (name == "novice") return Skill::Novice;
  if (name == "idle") return Skill::Idle;
  return Skill::Expert;
}

const char* Autopilot::SkillName(Skill skill) {
  switch (skill) {
    case Skill::Casual: return "casual";
    case Skill::Novice: return "novice";
    case Skill::Idle: return "idle";
    case Skill::Expert: break;
  }
  return "expert";
}

// The numbers stand for people on a phone. A simple visual cue takes a person about 0.2-0.3 s to act on;
// a casual player acts on what was there 0.25 s ago and re-aims about four times a second; a newcomer,
// who also has to find his own character and the stick, about 0.45 s late and a little over twice a
// second. The wobble is the error of a thumb on a floating stick: a few degrees for a casual player,
// fifteen for a newcomer. A newcomer walks to the nearest candle, only steps aside when the king is a
// couple of metres away (beyond his 1.2 m touch), and thaws a friend only when passing by.
Autopilot::SkillModel Autopilot::ModelOf(Skill skill) {
  SkillModel m;
  switch (skill) {
    case Skill::Expert: break;
    case Skill::Casual:
      m.reaction = 0.25;
      m.replan = 0.25;
      m.escapeHold = 15;
      m.wobble = 6.0f;
      m.lookAhead = false;
      m.onScreenOnly = true;
      m.takesBoost = false;
      break;
    case Skill::Novice:
      m.reaction = 0.45;
      m.replan = 0.4;
      m.escapeHold = 24;
      m.wobble = 15.0f;
      m.lookAhead = false;
      m.onScreenOnly = true;
      m.nearestCandle = true;
      m.shyDistance = 2.5f;
      m.thawReach = 2.0f;
      m.takesBoost = false;
      break;
    case Skill::Idle:
      m.takesBoost = false;
      m.steers = false;
      break;
  }
  return m;
}

Autopilot::Side Autopilot::ParseSide(const std::string& name) {
  if (name == "fire") return Side::Fire;
  if (name == "ice") return Side::Ice;
  return Side::Auto;
}

// The buttons are known by their objects' names: offers cost an advertisement and are taken once each;
// the buttons that go on are taken after them. Everything else (the shop, the developer panel, the
// menu's own buttons, which MenuStep handles) is left alone.
Autopilot::ButtonRole Autopilot::RoleOf(const std::string& name) {
  if (Contains(name, {"Admin", "Shop", "IceButton", "FireButton", "BonusButton", "Buy", "Item", "Select", "Tab"}))
    return ButtonRole::Ignore;
  if (Contains(name, {"Rewarded", "Skip", "StartWithBoost", "Claim", "Unlock", "Watch", "Purchase"}))
    return ButtonRole::Offer;
  if (Contains(name, {"NoThanks", "Next", "Continue", "Close", "Decline", "Later", "Back", "Done", "Lose", "Restart"}))
    return ButtonRole::GoOn;
  return ButtonRole::Ignore;
}

void Autopilot::BeforeFrame(platform::Engine& engine) {
  platform::Input& input = engine.GetInput();
  if (engine.SceneLoadCount() != sceneLoads_) NewScene(engine);
  const double now = engine.GetTime().realTime;
  if (releasePending_) {
    input.PushPointer({platform::PointerEvent::Kind::Release, tapAt_, 0});
    releasePending_ = false;
    return;
  }
  if (!match_) return;
  switch (match_->State()) {
    case GameController::MatchState::Loading: return;
    case GameController::MatchState::Menu:
      LiftFinger(input);
      MenuStep(engine, now);
      return;
    case GameController::MatchState::Starting:
    case GameController::MatchState::Running: Steer(engine); return;
    case GameController::MatchState::Won:
    case GameController::MatchState::Lost:
      LiftFinger(input);
      PostMatchStep(engine, now);
      return;
  }
}

void Autopilot::NewScene(platform::Engine& engine) {
  sceneLoads_ = engine.SceneLoadCount();
  // The old scene's widgets are gone; the input layer still thinks a finger is down.
  LiftFinger(engine.GetInput());
  releasePending_ = false;
  match_ = engine.FindObjectOfType<GameController>(true);
  map_ = match_ ? match_->Object().GetComponent<MapController>() : nullptr;
  ui_ = engine.FindObjectOfType<UIController>(true);
  joystick_ = engine.FindObjectOfType<platform::DynamicJoystick>(true);
  nav_ = engine.GetService<platform::NavigationWorld>();
  buttons_.clear();
  roles_.clear();
  buttonsListedAt_ = -1.0;
  offersTaken_.clear();
  boostTaken_ = false;
  sideTaken_ = false;
  path_.clear();
  goal_.reset();
  goalIsCandle_ = false;
  nextReplan_ = 0.0;
  kings_.clear();
  fireChars_.clear();
  pictures_.clear();
  still_.clear();
  seen_ = Picture{};
  wobble_ = 0.0f;
  lastAdBusy_ = -1.0e9;
}

// ---------------------------------------------------------------------------------------------
// Taps

bool Autopilot::AdBusy(platform::Engine& engine) const {
  if (const auto* ads = engine.GetService<AdsManager>())
    if (ads->rewardedFinishedCallback || ads->interstitialFinishedCallback) return true;
  if (const auto* network = engine.GetService<platform::AdNetwork>())
    if (network->Overlay().showing) return true;
  return false;
}

bool Autopilot::Tappable(platform::Engine& engine, platform::Button* button) const {
  if (!button || !button->IsActiveAndEnabled() || !button->interactable) return false;
  const glm::vec2 centre = button->Rect().WindowRect().Centre();
  // Only what a finger there would press: nothing may cover it.
  return platform::UiSystem::Of(engine).HandlerAt(centre) == button;
}

void Autopilot::Tap(platform::Engine& engine, platform::Button& button, double now) {
  tapAt_ = button.Rect().WindowRect().Centre();
  engine.GetInput().PushPointer({platform::PointerEvent::Kind::Press, tapAt_, 0});
  releasePending_ = true;
  nextTapTime_ = now + kTapPause;
  // The latest names only: a run of thousands of levels kept every one (about 100 bytes a level).
  if (tapped_.size() >= 2 * kTappedKept) tapped_.erase(tapped_.begin(), tapped_.end() - kTappedKept);
  tapped_.push_back(button.Object().Name());
  ++taps_;
}

void Autopilot::MenuStep(platform::Engine& engine, double now) {
  if (sideTaken_ || !ui_ || !ui_->menuPanel || !ui_->menuPanel->Object().ActiveInHierarchy()) return;
  if (AdBusy(engine)) {
    nextTapTime_ = std::max(nextTapTime_, now + kTapPause);
    return;
  }
  if (now < nextTapTime_) return;
  MenuPanel& menu = *ui_->menuPanel;
  if (model_.takesBoost && !boostTaken_ && Tappable(engine, menu.startWithBoostButton)) {
    boostTaken_ = true;
    Tap(engine, *menu.startWithBoostButton, now);
    return;
  }
  auto offered = [](const platform::Button* b) { return b && b->Object().ActiveInHierarchy() && b->interactable; };
  if (offered(menu.bonusButton)) {
    if (Tappable(engine, menu.bonusButton)) {
      Tap(engine, *menu.bonusButton, now);
      sideTaken_ = true;
      ++levelsChosen_;
    }
    return;
  }
  const bool wantFire = side_ == Side::Fire || (side_ == Side::Auto && levelsChosen_ % 2 == 0);
  platform::Button* want = wantFire ? menu.fireButton : menu.iceButton;
  platform::Button* other = wantFire ? menu.iceButton : menu.fireButton;
  // A side the menu does not offer (a tutorial teaches one side) gives way to the one it does.
  platform::Button* pick = offered(want) ? want : (offered(other) ? other : nullptr);
  if (pick && Tappable(engine, pick)) {
    Tap(engine, *pick, now);
    sideTaken_ = true;
    ++levelsChosen_;
  }
}

void Autopilot::PostMatchStep(platform::Engine& engine, double now) {
  if (AdBusy(engine)) {
    lastAdBusy_ = now;
    nextTapTime_ = std::max(nextTapTime_, now + kTapPause);
    return;
  }
  if (now < nextTapTime_) return;
  if (buttonsListedAt_ < 0.0 || now - buttonsListedAt_ >= kButtonRelist) {
    // Screens of the post-match chain may be made when they are first shown.
    buttons_ = engine.FindObjectsOfType<platform::Button>(true);
    buttonsListedAt_ = now;
    // A button's name and place are set when its screen is made: its role is worked out once per listing.
    roles_.clear();
    for (platform::Button* b : buttons_) {
      ButtonRole role = RoleOf(b->Object().Name());
      // Inside the shop only the way out counts: its own offers (gold or video) are not the chain's.
      if (role == ButtonRole::Offer && b->Object().GetComponentInParent<IShopPanel>()) role = ButtonRole::Ignore;
      roles_.push_back(role);
    }
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    platform::Button* b = buttons_[i];
    if (roles_[i] != ButtonRole::Offer || offersTaken_.count(b->Object().Id()) || !Tappable(engine, b)) continue;
    offersTaken_.insert(b->Object().Id());
    Tap(engine, *b, now);
    return;
  }
  // An answered advertisement may still be paying out (the gold animation) before its chain goes on.
  if (now - lastAdBusy_ < kAfterAdPause) return;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    platform::Button* b = buttons_[i];
    if (roles_[i] != ButtonRole::GoOn || !Tappable(engine, b)) continue;
    Tap(engine, *b, now);
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// Steering

void Autopilot::LiftFinger(platform::Input& input) {
  if (!fingerDown_) return;
  input.PushPointer({platform::PointerEvent::Kind::Release, fingerAt_, 0});
  fingerDown_ = false;
}

void Autopilot::HoldStick(platform::Engine& engine, glm::vec2 direction) {
  platform::Input& input = engine.GetInput();
  platform::Canvas* canvas = joystick_->GetCanvas();
  if (!canvas) return;
  if (!fingerDown_) {
    // Somewhere in the lower half where nothing but the joystick takes the press.
    const glm::vec2 screen = input.ScreenSize();
    static constexpr std::array<glm::vec2, 5> kSpots = {glm::vec2(0.5f, 0.72f), glm::vec2(0.5f, 0.6f),
                                                        glm::vec2(0.3f, 0.72f), glm::vec2(0.7f, 0.72f),
                                                        glm::vec2(0.5f, 0.45f)};
    std::optional<glm::vec2> spot;
    platform::UiSystem& ui = platform::UiSystem::Of(engine);
    for (glm::vec2 s : kSpots) {
      if (ui.HandlerAt(s * screen) == joystick_) {
        spot = s * screen;
        break;
      }
    }
    if (!spot) return;
    input.PushPointer({platform::PointerEvent::Kind::Press, *spot, 0});
    fingerDown_ = true;
    fingerBase_ = fingerAt_ = *spot;
  }
  // The controller reads "no input" when the two axes cancel out (down-right, up-left): turn a little.
  if (std::abs(direction.x + direction.y) < 0.12f) direction = Rotate(direction, 12.0f);
  const glm::vec2 base = canvas->WindowToCanvas(fingerBase_);
  const glm::vec2 at = canvas->CanvasToWindow(base + direction * joystick_->radius * kStickReach);
  if (glm::length(at - fingerAt_) > 0.25f) {
    input.PushPointer({platform::PointerEvent::Kind::Move, at, 0});
    fingerAt_ = at;
  }
}

float Autopilot::PathLength(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>* corners) const {
  if (!nav_ || !nav_->HasMesh()) {
    if (corners) *corners = {from, to};
    return glm::length(Flat(to - from));
  }
  std::vector<glm::vec3> path = nav_->FindPath(from, to);
  if (path.empty()) return std::numeric_limits<float>::infinity();
  float length = 0.0f;
  for (size_t i = 1; i < path.size(); ++i) length += glm::length(Flat(path[i] - path[i - 1]));
  // A goal off the mesh (the path ends short of it) still counts the rest in a straight line.
  length += glm::length(Flat(to - path.back()));
  if (corners) *corners = std::move(path);
  return length;
}

std::optional<glm::vec3> Autopilot::ChooseFireGoal(platform::Engine& engine, const FireChar& player, bool& isCandle,
                                                   std::vector<glm::vec3>& path) {
  const glm::vec3 p = player.GetPosition();
  struct Goal {
    glm::vec3 at;
    bool candle;
    float straight;
  };
  std::vector<Goal> candles, friends;
  if (map_ && !map_->isBonusLevel) {
    for (size_t i = 0; i < map_->candles.size(); ++i) {
      const Candle* c = map_->candles[i];
      const bool lit = i < seen_.candlesLit.size() ? seen_.candlesLit[i] != 0 : c && c->IsLit();
      if (c && !lit) candles.push_back({c->GetPosition(), true, glm::length(Flat(c->GetPosition() - p))});
    }
  } else {
    // A bonus level is gold against the clock: the coins are the goals.
    for (const Coin* c : engine.FindObjectsOfType<Coin>())
      if (!c->IsCollected())
        candles.push_back({c->GetTransform().Position(), false, glm::length(Flat(c->GetTransform().Position() - p))});
  }
  for (size_t i = 0; i < fireChars_.size() && i < seen_.fires.size(); ++i) {
    if (fireChars_[i] == &player || !seen_.fires[i].frozen) continue;
    const glm::vec3 at = seen_.fires[i].at;
    if (Danger(Flat(at)) > 0.0f) continue;  // guarded by a king: thawing it would cost us too
    const float straight = glm::length(Flat(at - p));
    if (model_.thawReach >= 0.0f && straight > model_.thawReach) continue;  // only a friend on the way
    friends.push_back({at, false, straight});
  }
  // Goals a king stands over wait for it to go: candles while a safe one is left, coins always (a bonus
  // level is won by lasting out the clock, the gold is extra).
  auto keepSafe = [&](std::vector<Goal>& goals, bool always) {
    std::vector<Goal> safe;
    for (const Goal& g : goals)
      if (Danger(Flat(g.at)) == 0.0f) safe.push_back(g);
    if (!safe.empty() || always) goals = std::move(safe);
  };
  // A newcomer walks to the nearest candle whoever stands over it.
  if (!model_.nearestCandle) keepSafe(candles, /*always=*/map_ && map_->isBonusLevel);
  const size_t candidates = model_.nearestCandle ? 1 : static_cast<size_t>(kCandidates);
  std::vector<glm::vec3> measured;
  auto best = [&](std::vector<Goal>& goals, float& cost, std::vector<glm::vec3>& bestPath) -> std::optional<Goal> {
    std::sort(goals.begin(), goals.end(), [](const Goal& a, const Goal& b) { return a.straight < b.straight; });
    std::optional<Goal> chosen;
    cost = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < goals.size() && i < candidates; ++i) {
      const float length = PathLength(p, goals[i].at, &measured);
      if (length < cost) {
        cost = length;
        chosen = goals[i];
        bestPath.swap(measured);
      }
    }
    return chosen;
  };
  float candleCost = 0.0f, friendCost = 0.0f;
  std::vector<glm::vec3> candlePath, friendPath;
  const std::optional<Goal> candle = best(candles, candleCost, candlePath);
  const std::optional<Goal> frozen = best(friends, friendCost, friendPath);
  std::optional<Goal> chosen = candle;
  bool thaw = false;
  if (frozen && (!candle || friendCost < candleCost * kThawPreference)) {
    chosen = frozen;
    thaw = true;
  }
  if (!chosen) return std::nullopt;
  isCandle = chosen->candle;
  path = std::move(thaw ? friendPath : candlePath);
  return chosen->at;
}

std::optional<glm::vec3> Autopilot::ChooseIceGoal(platform::Engine& /*engine*/, glm::vec3 from,
                                                  std::vector<glm::vec3>& path) {
  struct Prey {
    glm::vec3 at;
    float straight;
  };
  std::vector<Prey> prey;
  for (const SeenFire& f : seen_.fires)
    if (f.active && !f.frozen) prey.push_back({f.at, glm::length(Flat(f.at - from))});
  std::sort(prey.begin(), prey.end(), [](const Prey& a, const Prey& b) { return a.straight < b.straight; });
  std::optional<glm::vec3> chosen;
  float cost = std::numeric_limits<float>::infinity();
  std::vector<glm::vec3> measured;
  const size_t candidates = model_.nearestCandle ? 1 : static_cast<size_t>(kCandidates);
  for (size_t i = 0; i < prey.size() && i < candidates; ++i) {
    const float length = PathLength(from, prey[i].at, &measured);
    if (length < cost) {
      cost = length;
      chosen = prey[i].at;
      path.swap(measured);
    }
  }
  return chosen;
}

// What it sees this frame, and the picture as old as its reaction time that it acts on. A king off
// screen (for skills that see only the screen) is remembered where he was last seen, for a moment.
void Autopilot::Look(platform::Engine& engine, double now) {
  Picture picture;
  picture.time = now;
  const platform::CameraSystem* cameras = model_.onScreenOnly ? engine.GetService<platform::CameraSystem>() : nullptr;
  const Picture* last = pictures_.empty() ? nullptr : &pictures_.back();
  picture.kings.reserve(kings_.size());
  still_.resize(kings_.size());
  for (size_t i = 0; i < kings_.size(); ++i) {
    const Frostgaze* k = kings_[i];
    SeenKing seen;
    if (k->IsActiveAndEnabled()) {
      bool onScreen = true;
      if (cameras) {
        const glm::vec3 v = cameras->WorldToViewportPoint(k->GetTransform().Position());
        onScreen = v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
      }
      if (onScreen) {
        seen.at = Flat(k->GetTransform().Position());
        seen.eye = Flat(k->EyePosition());
        seen.forward = Flat(k->GetTransform().Forward());
        seen.touch = k->touch_range;
        seen.range = k->vision_range;
        seen.angle = k->vision_angle;
        seen.known = true;
        seen.seenAt = now;
        KingStill& still = still_[i];
        if (!still.known || glm::length(seen.at - still.at) > kStillRadius) still = {seen.at, now, true};
        seen.stillFor = now - still.since;
      } else if (last && i < last->kings.size() && last->kings[i].known && now - last->kings[i].seenAt < kKingMemory) {
        seen = last->kings[i];
      }
    }
    picture.kings.push_back(seen);
  }
  picture.fires.reserve(fireChars_.size());
  for (const FireChar* f : fireChars_)
    picture.fires.push_back({f->GetPosition(), f->IsFrozen(), f->Object().ActiveInHierarchy()});
  if (map_) {
    picture.candlesLit.reserve(map_->candles.size());
    for (const Candle* c : map_->candles) picture.candlesLit.push_back(c && c->IsLit() ? 1 : 0);
  }
  pictures_.push_back(std::move(picture));
  // The oldest picture kept is the newest one at least the reaction time old (the first ones of a level
  // stand in until there is one that old).
  while (pictures_.size() >= 2 && pictures_[1].time <= now - model_.reaction + 1e-9) pictures_.pop_front();
  seen_ = pictures_.front();
}

// How unsafe a floor point is: 0 out of every king's reach and sight (with margins), more the nearer to a
// king and the deeper in its view sector, now or (looking ahead) a moment from now. A skill that only
// shies from a near king counts nothing but that.
float Autopilot::Danger(glm::vec2 q) const {
  float worst = 0.0f;
  for (const SeenKing& k : seen_.kings) {
    if (!k.known) continue;
    if (model_.shyDistance > 0.0f) {
      const float toKing = glm::length(q - k.at);
      if (toKing < model_.shyDistance) worst = std::max(worst, 1.0f + (model_.shyDistance - toKing));
      continue;
    }
    if (k.stillFor >= kStillPatience) {
      // A king that has stood on one spot for a while (a tutorial king held up on his round, say) is
      // not about to turn on anyone: a person walks round his back to the candle he stands beside
      // rather than waiting for him for ever. Only his touch and his view sector count then.
      const float toKing = glm::length(q - k.at);
      const float touch = k.touch + kTouchMargin;
      if (toKing < touch) worst = std::max(worst, 2.0f + (touch - toKing));
      const glm::vec2 d = q - k.eye;
      const float range = k.range + kSightMargin;
      const float length = glm::length(d);
      if (length >= range || length < 1e-4f || glm::length(k.forward) < 1e-4f) continue;
      const float angle =
          glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(k.forward), d / length), -1.0f, 1.0f)));
      const float half = k.angle * 0.5f + kStillAngleMargin;
      if (angle < half) worst = std::max(worst, 1.0f + (range - length) / range + (half - angle) / half);
      continue;
    }
    // Where the king will be a moment from now, walking on as it faces.
    const glm::vec2 ahead = k.forward * kKingSpeed * kLookAhead;
    const int shifts = model_.lookAhead ? 2 : 1;
    for (int shiftIndex = 0; shiftIndex < shifts; ++shiftIndex) {
      const glm::vec2 shift = shiftIndex == 0 ? glm::vec2(0.0f) : ahead;
      const glm::vec2 kingAt = k.at + shift;
      const glm::vec2 eye = k.eye + shift;
      const float touch = k.touch + kTouchMargin;
      const float toKing = glm::length(q - kingAt);
      if (toKing < touch) worst = std::max(worst, 2.0f + (touch - toKing));
      // Near a king every side is in sight soon: it turns faster than anyone runs round it.
      if (toKing < kNearKing) worst = std::max(worst, 1.0f + 2.0f * (kNearKing - toKing) / kNearKing);
      const glm::vec2 d = q - eye;
      const float range = k.range + kSightMargin;
      const float length = glm::length(d);
      if (length >= range || length < 1e-4f) continue;
      glm::vec2 forward = k.forward;
      if (glm::length(forward) < 1e-4f) continue;
      forward = glm::normalize(forward);
      const float angle = glm::degrees(std::acos(std::clamp(glm::dot(forward, d / length), -1.0f, 1.0f)));
      const float half = k.angle * 0.5f + kAngleMargin;
      if (angle < half) worst = std::max(worst, 1.0f + (range - length) / range + (half - angle) / half);
    }
  }
  return worst;
}

// Whether the straight way from `a` to `b` keeps out of every king's reach, looked at every 0.3 m.
bool Autopilot::SafeWay(glm::vec2 a, glm::vec2 b) const {
  const float length = glm::length(b - a);
  const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.3f)));
  for (int i = 1; i <= steps; ++i)
    if (Danger(a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps))) > 0.0f) return false;
  return true;
}

// A king standing still in the straight way to `to` is walked round: along a ring of points just
// outside his reach, by the shortest chain of safe straight legs from here to `to` (the first point of
// that chain is returned). Nothing when the way is clear, or when no chain of safe legs gets there (the
// steering round the kings then does what it can).
std::optional<glm::vec2> Autopilot::WayRoundStillKing(glm::vec2 from, glm::vec2 to) const {
  const SeenKing* blocking = nullptr;
  for (const SeenKing& k : seen_.kings)
    if (k.known && k.stillFor >= kStillPatience && glm::length(k.at - from) < k.range + kSightMargin + 6.0f)
      blocking = &k;
  if (!blocking || SafeWay(from, to)) return std::nullopt;
  constexpr int kRing = 24;
  const float ring = std::max(blocking->range + kSightMargin, blocking->touch + kTouchMargin) + 0.6f;
  // Nodes: 0 = here, 1 = the goal, then the ring's points that are safe to stand on.
  std::vector<glm::vec2> nodes = {from, to};
  std::vector<int> ringIndex = {-1, -1};
  for (int i = 0; i < kRing; ++i) {
    const glm::vec2 c = blocking->at + Rotate(glm::vec2(ring, 0.0f), 360.0f / kRing * static_cast<float>(i));
    if (Danger(c) > 0.0f) continue;
    nodes.push_back(c);
    ringIndex.push_back(i);
  }
  const auto walkable = [this](glm::vec2 a, glm::vec2 b) {
    if (!SafeWay(a, b)) return false;
    return !(nav_ && nav_->HasMesh() && nav_->Raycast(glm::vec3(a.x, 0.0f, a.y), glm::vec3(b.x, 0.0f, b.y)).blocked);
  };
  // Legs: from here to any ring point, from any ring point to the goal, and between ring points up to
  // two apart (the ring's chords outside his reach).
  const size_t n = nodes.size();
  std::vector<float> cost(n, std::numeric_limits<float>::infinity());
  std::vector<size_t> first(n, SIZE_MAX);  // the first ring point of the best chain to each node
  std::vector<bool> done(n, false);
  cost[0] = 0.0f;
  for (;;) {
    size_t at = SIZE_MAX;
    for (size_t i = 0; i < n; ++i)
      if (!done[i] && std::isfinite(cost[i]) && (at == SIZE_MAX || cost[i] < cost[at])) at = i;
    if (at == SIZE_MAX || at == 1) break;
    done[at] = true;
    for (size_t next = 1; next < n; ++next) {
      if (done[next] || next == at) continue;
      if (at == 0 && next == 1) continue;  // the straight way is not safe
      if (at >= 2 && next >= 2) {
        const int apart = std::abs(ringIndex[at] - ringIndex[next]);
        if (std::min(apart, kRing - apart) > 2) continue;
      }
      const float c = cost[at] + glm::length(nodes[next] - nodes[at]);
      if (c >= cost[next] || !walkable(nodes[at], nodes[next])) continue;
      cost[next] = c;
      first[next] = at == 0 ? next : first[at];
    }
  }
  if (!std::isfinite(cost[1]) || first[1] == SIZE_MAX) return std::nullopt;
  return nodes[first[1]];
}

// The wanted direction, turned away from the kings' sight when following it (or standing still) would
// walk into a view sector or touch range. Zero when standing still is safe.
glm::vec2 Autopilot::AvoidKings(glm::vec3 position, glm::vec2 wanted, float speed) {
  const glm::vec2 p = Flat(position);
  const float step = std::max(speed, 4.0f) * kLookAhead;
  const bool moving = glm::length(wanted) > 0.0f;
  const float here = Danger(p);
  if (here == 0.0f && (!moving || Danger(p + wanted * step) == 0.0f)) {
    escapeFrames_ = 0;
    return wanted;
  }
  // A way out once taken is kept for a few frames while it stays as good, so the character does not
  // dither between two headings of nearly the same worth.
  if (escapeFrames_ > 0) {
    --escapeFrames_;
    if (Danger(p + escape_ * step) <= here) return escape_;
  }
  // The nearest king, unless he stands still: then nothing is gained by backing off, and the way round
  // him is along the edge of his sight.
  std::optional<glm::vec2> nearest;
  bool nearestStill = false;
  for (const SeenKing& k : seen_.kings)
    if (k.known && (!nearest || glm::length(k.at - p) < glm::length(*nearest - p))) {
      nearest = k.at;
      nearestStill = k.stillFor >= kStillPatience;
    }
  if (nearestStill) nearest.reset();
  // Sixteen headings: the one that keeps out of sight and still goes the wanted way.
  glm::vec2 best = wanted;
  float bestScore = -std::numeric_limits<float>::infinity();
  for (int i = 0; i < 16; ++i) {
    const glm::vec2 d = Rotate(glm::vec2(1.0f, 0.0f), 22.5f * static_cast<float>(i));
    const glm::vec2 q = p + d * step;
    float score = (moving ? glm::dot(d, wanted) : 0.0f) - 3.0f * Danger(q);
    // Away from the nearest king counts too, so a way out leads out rather than along its edge.
    if (nearest) score += 0.8f * (glm::length(q - *nearest) - glm::length(p - *nearest)) / step;
    if (nav_ && nav_->HasMesh()) {
      const platform::NavRaycastHit hit = nav_->Raycast(position, position + glm::vec3(d.x, 0.0f, d.y) * step);
      if (hit.blocked) score -= 2.0f * (1.0f - hit.distance / step);
    }
    if (score > bestScore) {
      bestScore = score;
      best = d;
    }
  }
  // Standing still is better than every way out only when the way out is as dangerous.
  if (!moving && bestScore <= -3.0f * here) return glm::vec2(0.0f);
  escape_ = best;
  escapeFrames_ = model_.escapeHold;
  return best;
}

void Autopilot::Steer(platform::Engine& engine) {
  platform::Input& input = engine.GetInput();
  Actor* me = map_ ? map_->PlayerCharacter() : nullptr;
  if (!me || !joystick_ || !joystick_->IsActiveAndEnabled() || !model_.steers) {
    LiftFinger(input);
    return;
  }
  if (kings_.empty() && fireChars_.empty()) {
    for (Frostgaze* k : engine.FindObjectsOfType<Frostgaze>(true))
      if (&k->Object() != &me->Object()) kings_.push_back(k);
    fireChars_ = engine.FindObjectsOfType<FireChar>(true);
  }
  const glm::vec3 p = me->GetPosition();
  const double t = engine.GetTime().time;
  Look(engine, t);
  const bool fire = match_->gameMode() == GameMode::FIRE;
  auto* fireMe = dynamic_cast<FireChar*>(me);
  if (fire && fireMe && fireMe->IsFrozen()) {
    LiftFinger(input);  // a frozen character does not move; a friend has to come
    return;
  }
  if (t >= nextReplan_) {
    nextReplan_ = t + model_.replan;
    if (model_.wobble > 0.0f) wobble_ = random_.Range(-model_.wobble, model_.wobble);
    bool isCandle = false;
    // The chosen goal's path is the one measured while choosing it (same points, same mesh).
    path_.clear();
    goal_ = fire && fireMe ? ChooseFireGoal(engine, *fireMe, isCandle, path_) : ChooseIceGoal(engine, p, path_);
    goalIsCandle_ = isCandle;
    pathIndex_ = 1;
    if (!goal_) path_.clear();
  }
  glm::vec2 direction(0.0f);
  if (goal_) {
    const float toGoal = glm::length(Flat(*goal_ - p));
    if (goalIsCandle_ && toGoal < kCandleStand) {
      direction = glm::vec2(0.0f);  // in the candle: stand until it lights
    } else {
      // The first corner not yet reached (the path starts where the character stood); the last one is
      // the goal itself.
      while (pathIndex_ + 1 < path_.size() && glm::length(Flat(path_[pathIndex_] - p)) < kWaypointReach) ++pathIndex_;
      const glm::vec2 corner = Flat(pathIndex_ < path_.size() ? path_[pathIndex_] : *goal_);
      const std::optional<glm::vec2> round = fire ? WayRoundStillKing(Flat(p), Flat(*goal_)) : std::nullopt;
      const glm::vec2 to = (round ? *round : corner) - Flat(p);
      const float length = glm::length(to);
      if (length > 1e-3f) {
        direction = to / length;
      } else if (toGoal > 1e-3f) {
        direction = Flat(*goal_ - p) / toGoal;
      }
    }
  }
  if (fire) direction = AvoidKings(p, direction, 7.0f);
  if (glm::length(direction) < 1e-3f) {
    LiftFinger(input);
    return;
  }
  HoldStick(engine, Rotate(glm::normalize(direction), wobble_));
}

}  // namespace emberfrost::app
