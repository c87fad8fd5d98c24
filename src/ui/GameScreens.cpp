#include "ui/GameScreens.h"

#include "core/GameSettings.h"
#include "core/LevelRules.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/anim/Animator.h"
#include "platform/runtime/Engine.h"
#include "platform/text/StringTable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DynamicJoystick.h"
#include "platform/ui/LayoutRules.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiTweens.h"
#include "platform/web/Page.h"
#include "ui/GamePanel.h"
#include "ui/HudWidgets.h"
#include "ui/IndicatorView.h"
#include "ui/LanguagePanel.h"
#include "ui/MenuPanel.h"
#include "ui/PausePanel.h"
#include "ui/ResultPanels.h"
#include "ui/ScreenKit.h"
#include "ui/ScreenLooks.h"
#include "ui/UIController.h"

#include <functional>
#include <memory>
#include <string>

namespace emberfrost {

namespace {

using platform::GameObject;
using platform::Tr;
using platform::Transform;
using glm::vec2;
using glm::vec4;
using namespace platform::build;
using namespace screens;

// The palette: warm fire, cold ice, a dark night-blue chrome for the HUD.
constexpr vec4 kFire{1.00f, 0.45f, 0.12f, 1.0f};
// Darker partner of kFire, for the disc behind the flame on the fire button.
constexpr vec4 kFireDeep{0.78f, 0.22f, 0.06f, 1.0f};
constexpr vec4 kIce{0.22f, 0.58f, 0.98f, 1.0f};
// Besides the disc on the ice button this also colours the king's arrow and the countdown badge,
// so a change here shows in all three.
constexpr vec4 kIceDeep{0.10f, 0.30f, 0.70f, 1.0f};
// The alpha of 0.78 lets a little of the arena show through the plates.
constexpr vec4 kChrome{0.06f, 0.08f, 0.16f, 0.78f};

// Taps on `button` call `onTap` of `owner` for as long as the owner lives.
template <typename Owner, typename OnTap>
void CallOnClick(platform::Button& button, Owner& owner, OnTap onTap) {
  // The life token ends the subscription with the owner, so the captured reference is not used
  // after the owner is gone. std::invoke lets onTap be a member function pointer such as
  // &MenuPanel::OnSelectIce.
  button.onClick.Subscribe([&owner, onTap] { std::invoke(onTap, owner); }, owner.LifeToken());
}

// The shown language's own name ("Deutsch"), for the menu's language button.
std::string ShownLanguageName(platform::Engine& engine) {
  const platform::StringTable& table = platform::Texts(engine);
  for (const auto& info : table.Languages())
    if (info.tag == table.Language()) return info.name;
  return platform::StringTable::Pseudo(table.Language());  // the pseudo-language has no entry of its own
}

// Where `object` goes on a landscape screen: at `position` from `anchor` of its parent, in place of its
// portrait place (its size and pivot kept).
void InLandscape(GameObject& object, vec2 anchor, vec2 position) {
  auto& rect = *object.GetComponent<platform::RectTransform>();
  const platform::RectLayout portrait = rect.Layout();
  platform::RectLayout landscape = portrait;
  landscape.anchorMin = landscape.anchorMax = anchor;
  landscape.anchoredPosition = position;
  rect.SetRule(std::make_shared<platform::LandscapeLayout>(portrait, landscape));
}

// The candle counter on a landscape screen shares the top bar's row: centred in the room between the
// timer (at the middle, 125 units each way) and the gold plate (335 units from the right edge), with
// 20 units of air each side; the room is half the screen's width less 500 units.
constexpr float kLandscapeCounterX = -105.0f;  // from the three-quarter point of the top edge
constexpr float kLandscapeCounterRoomLess = 500.0f;

// A candle counter's place: under the timer on a portrait screen; on a landscape one in the top bar's
// row right of the timer, scaled down when a level has more candles than that room holds.
class CounterPlace : public platform::LandscapeLayout {
 public:
  CounterPlace(const platform::RectLayout& portrait, const platform::RectLayout& landscape,
               const CandleCounter& counter)
      : LandscapeLayout(portrait, landscape), counter_(counter) {}
  void Adapt(platform::RectTransform& rect, vec2 parentSize) override {
    LandscapeLayout::Adapt(rect, parentSize);
    const bool landscape = platform::IsLandscape(parentSize);
    float scale = 1.0f;
    if (landscape) {
      const int steps =
          counter_.ShownSteps() >= 0 ? counter_.ShownSteps() : static_cast<int>(counter_.candleSteps.size());
      const float row = counter_.stepSpacing * static_cast<float>(std::max(steps - 1, 0)) + rect.sizeDelta.y;
      const float room = 0.5f * parentSize.x - kLandscapeCounterRoomLess;
      if (row > room && row > 0.0f) scale = std::max(room, 0.0f) / row;
    }
    platform::Transform& transform = rect.GetTransform();
    if (landscape || scaled_) {
      const glm::vec3 wanted(scale, scale, transform.LocalScale().z);
      if (transform.LocalScale() != wanted) transform.SetLocalScale(wanted);
      scaled_ = landscape;
    }
  }

 private:
  const CandleCounter& counter_;
  bool scaled_ = false;
};

// ---------------------------------------------------------------------------------------------
// Pieces

platform::DynamicJoystick& BuildJoystick(platform::Engine& engine, Transform& root) {
  // The joystick fills the screen so that a drag can begin anywhere. It is created before the
  // other screens, so buttons and panels lie over it.
  GameObject& object = Fill(engine, "DynamicJoystick", root);
  auto& joystick = object.AddComponent<platform::DynamicJoystick>();
  joystick.radius = 150.0f;
  joystick.colour = vec4(1.0f, 1.0f, 1.0f, 0.55f);
  joystick.knobColour = vec4(1.0f, 0.62f, 0.25f, 0.95f);
  joystick.SetEnabled(false);  // the player's controller enables it when play starts
  return joystick;
}

// Arrow looks by VisualType: FireGuyFrozen (0, a frozen friend to thaw), King (1), FireTarget (2). A
// group of arrows shows its count in a small dark disc on the badge's shoulder.
platform::ObjectTemplate ArrowTemplate(vec4 colour, int icon, vec4 rimColour = vec4(1.0f, 1.0f, 1.0f, 0.9f)) {
  return [colour, icon, rimColour](GameObject& root) {
    platform::Engine& engine = root.GetEngine();
    auto& rect = root.AddComponent<platform::RectTransform>();
    rect.sizeDelta = vec2(130.0f);
    GameObject& tip = At(engine, "Tip", root.GetTransform(), vec2(0.5f), vec2(58.0f, 0.0f), vec2(62.0f));
    tip.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
    auto& tipShape = AddShape(tip, platform::SpriteShape::RoundedRect, colour);
    tipShape.cornerRadius = 10.0f;
    GameObject& badge = At(engine, "Badge", root.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(112.0f));
    auto& badgeShape = AddShape(badge, platform::SpriteShape::Circle, colour);
    // Names of characters near the edge make way for the arrow rather than print across it.
    tipShape.keepsSceneTextsOut = true;
    badgeShape.keepsSceneTextsOut = true;
    GameObject& rim = At(engine, "Rim", badge.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(112.0f));
    AddShape(rim, platform::SpriteShape::Ring, rimColour);
    GameObject& iconObject = At(engine, "Icon", badge.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(70.0f));
    AddIcon(iconObject, icon);
    iconObject.AddComponent<OffScreenIndicatorIcon>();
    // Upright like the icon, so the number reads whichever way the arrow points.
    GameObject& count =
        At(engine, IndicatorView::kCountName, root.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(112.0f));
    count.AddComponent<OffScreenIndicatorIcon>();
    GameObject& disc = At(engine, "Disc", count.GetTransform(), vec2(0.5f), vec2(38.0f, 38.0f), vec2(58.0f));
    AddShape(disc, platform::SpriteShape::Circle, vec4(0.06f, 0.08f, 0.16f, 0.95f)).keepsSceneTextsOut = true;
    AddShape(At(engine, "Edge", disc.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(58.0f)), platform::SpriteShape::Ring,
             vec4(1.0f, 1.0f, 1.0f, 0.9f));
    Label(engine, "Digits", disc.GetTransform(), vec2(0.5f), vec2(0.0f, -2.0f), vec2(56.0f, 44.0f), "", 38.0f, kWhite)
        .bold = true;
    count.SetActive(false);
  };
}

platform::ObjectTemplate BoxTemplate() {
  return [](GameObject& root) {
    auto& rect = root.AddComponent<platform::RectTransform>();
    rect.sizeDelta = vec2(150.0f);
    AddShape(root, platform::SpriteShape::Ring, vec4(1.0f, 1.0f, 1.0f, 0.55f));
  };
}

IndicatorView& BuildIndicators(platform::Engine& engine, Transform& root, platform::Canvas& canvas) {
  GameObject& object = Fill(engine, "OffScreenIndicators", root);
  auto& view = object.AddComponent<IndicatorView>();
  view.canvas = &canvas;
  view.arrowTemplates = {ArrowTemplate(vec4(0.45f, 0.85f, 1.0f, 1.0f), 4),  // FireGuyFrozen: snowflake
                         // King: his crown on deep ice, in a gold rim none of the others has.
                         ArrowTemplate(kIceDeep, 7, vec4(1.0f, 0.80f, 0.22f, 1.0f)),
                         ArrowTemplate(kFire, 5)};  // FireTarget: flame
  view.boxTemplate = BoxTemplate();
  // An arrow reaches 102 units from its centre (the pointer's far corner). Along the top the HUD takes
  // the bars (to 156 below the edge), the candle counter (to 312 in tutorials) and, when the profile
  // is not saved, the window's notice line (to 354); along the bottom the banner strip takes 120.
  // Arrows 130 apart leave air between the 112-unit badges.
  view.arrowReach = 110.0f;
  view.topReserve = 300.0f;
  // On a landscape screen the counter shares the top bar's row (the notice line runs above it).
  view.topReserveLandscape = 170.0f;
  view.bottomReserve = 120.0f;
  view.arrowSpacing = 130.0f;
  // A character wholly under the top bar or the banner strip cannot be seen: it gets an arrow.
  view.topCovered = kHudTopBand;
  view.bottomCovered = kHudBottomBand;
  view.groupAbove = 3;
  return view;
}

// One counter: `steps` plates with a flame each, laid in a centred row.
CandleCounter& BuildCounter(platform::Engine& engine, const std::string& name, Transform& parent, vec2 position,
                            float stepSize, int steps) {
  GameObject& object = At(engine, name, parent, vec2(0.5f, 1.0f), position, vec2(stepSize * steps, stepSize));
  auto& counter = object.AddComponent<CandleCounter>();
  counter.stepSpacing = stepSize + 12.0f;
  for (int i = 0; i < steps; ++i) {
    GameObject& step = At(engine, "Step" + std::to_string(i + 1), object.GetTransform(), vec2(0.5f),
                          vec2(static_cast<float>(i) * counter.stepSpacing, 0.0f), vec2(stepSize));
    auto& animator = step.AddComponent<platform::Animator>();
    animator.SetController(CandleStepController());
    auto& plate = AddShape(step, platform::SpriteShape::RoundedRect, vec4(0.22f, 0.13f, 0.09f, 0.9f));
    plate.cornerRadius = stepSize * 0.3f;
    plate.preserveAspect = false;
    // A name over a character at the top of the arena shows below the counter, not under it.
    plate.keepsSceneTextsOut = true;
    GameObject& flameObject = At(engine, "Flame", step.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(stepSize * 0.7f));
    auto& flame = AddIcon(flameObject, 5, vec4(0.45f, 0.38f, 0.34f, 0.8f));
    // Not lit yet: a bare candle with its wick, where a lit step shows the flame.
    GameObject& unlit = At(engine, "Wick", step.GetTransform(), vec2(0.5f), vec2(0.0f, -stepSize * 0.08f),
                           vec2(stepSize * 0.26f, stepSize * 0.5f));
    auto& wick = AddShape(unlit, platform::SpriteShape::RoundedRect, vec4(0.62f, 0.52f, 0.46f, 0.9f));
    wick.preserveAspect = false;
    wick.cornerRadius = stepSize * 0.06f;
    GameObject& tip = At(engine, "Tip", unlit.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, stepSize * 0.06f),
                         vec2(stepSize * 0.05f, stepSize * 0.12f));
    auto& tipShape = AddShape(tip, platform::SpriteShape::RoundedRect, vec4(0.15f, 0.1f, 0.08f, 1.0f));
    tipShape.preserveAspect = false;
    tipShape.cornerRadius = 2.0f;
    auto& look = step.AddComponent<CandleStepLook>();
    look.animator = &animator;
    look.plate = &plate;
    look.flame = &flame;
    look.wick = &wick;
    counter.candleSteps.push_back(&animator);
  }
  auto& rect = *object.GetComponent<platform::RectTransform>();
  platform::RectLayout landscape = rect.Layout();
  landscape.anchorMin = landscape.anchorMax = vec2(0.75f, 1.0f);
  landscape.anchoredPosition = vec2(kLandscapeCounterX, -92.0f);
  rect.SetRule(std::make_shared<CounterPlace>(rect.Layout(), landscape, counter));
  return counter;
}

// Carries the pieces that the UIController needs out of BuildTopBar. These are plain pointers to
// objects in the scene, not owners.
struct TopBar {
  platform::Text* levelText;
  platform::Text* goldText;
  UITimer* timer;
};

TopBar BuildTopBar(platform::Engine& engine, Transform& root) {
  GameObject& bar = Fill(engine, "TopBar", root);
  // The top-left corner is the pause button's while a level is in play (it belongs to the game panel).
  GameObject& levelPlate =
      At(engine, "LevelPlate", bar.GetTransform(), vec2(0.0f, 1.0f), vec2(266.0f, -92.0f), vec2(252.0f, 104.0f));
  AddPanel(levelPlate, kChrome, 52.0f).raycastTarget = false;
  platform::Text& level = AddText(
      Node(engine, "LevelText", levelPlate.GetTransform(), vec2(0.0f), vec2(1.0f), vec2(0.0f), vec2(-28.0f, -12.0f)),
      "", 50.0f, kWhite);  // set with the level, on the match controller's first frame

  GameObject& goldPlate =
      At(engine, "GoldPlate", bar.GetTransform(), vec2(1.0f, 1.0f), vec2(-185.0f, -92.0f), vec2(300.0f, 104.0f));
  AddPanel(goldPlate, kChrome, 52.0f).raycastTarget = false;
  platform::Text& gold = AddText(
      Node(engine, "GoldText", goldPlate.GetTransform(), vec2(0.0f), vec2(1.0f), vec2(0.0f), vec2(-36.0f, -12.0f)), "",
      52.0f, kGold);

  GameObject& timerObject =
      At(engine, "UITimer", bar.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, -96.0f), vec2(250.0f, 120.0f));
  auto& plate = AddPanel(timerObject, kChrome, 60.0f);
  plate.raycastTarget = false;
  plate.outlineWidth = 5.0f;
  plate.outlineColour = vec4(1.0f, 1.0f, 1.0f, 0.25f);
  auto& animator = timerObject.AddComponent<platform::Animator>();
  animator.SetController(TimerController());
  platform::Text& timeText = AddText(
      Node(engine, "Text", timerObject.GetTransform(), vec2(0.0f), vec2(1.0f), vec2(0.0f), vec2(-30.0f, -10.0f)), "",
      72.0f, kWhite);
  auto& timer = timerObject.AddComponent<UITimer>();
  timer.animator = &animator;
  timer.text = &timeText;
  auto& look = timerObject.AddComponent<TimerLook>();
  look.animator = &animator;
  look.text = &timeText;
  look.plate = &plate;
  return {&level, &gold, &timer};
}

struct Hud {
  GamePanel* gamePanel;
  GameObject* joystickTutorial;
  CountdownPanel* countdown;
  platform::Button* pauseButton;
};

// The pause button: a round chrome plate with two bars, in the top bar's left corner. A phone has no
// Escape key, so this is the way to the pause panel on every platform.
platform::Button& BuildPauseButton(platform::Engine& engine, Transform& parent) {
  MadeButton made = MakeButton(engine, "PauseButton", parent, vec2(0.0f, 1.0f), vec2(76.0f, -92.0f),
                               vec2(104.0f, 104.0f), "", 0.0f, kChrome);
  made.label->Object().SetActive(false);
  made.button->cornerRadius = 52.0f;
  for (float x : {-15.0f, 15.0f}) {
    GameObject& bar = At(engine, "Bar", made.button->GetTransform(), vec2(0.5f), vec2(x, 0.0f), vec2(18.0f, 48.0f));
    auto& shape = AddShape(bar, platform::SpriteShape::RoundedRect, kWhite);
    shape.cornerRadius = 5.0f;
    shape.preserveAspect = false;
    shape.raycastTarget = false;
  }
  return *made.button;
}

Hud BuildHud(platform::Engine& engine, Transform& root) {
  GameObject& panelObject = Fill(engine, "GamePanel", root);
  auto& gamePanel = panelObject.AddComponent<GamePanel>();
  constexpr int kSteps = kMaxCandlesPerLevel;  // the level check refuses a layout with more candles
  gamePanel.candleCounter =
      &BuildCounter(engine, "CandleCounter", panelObject.GetTransform(), vec2(0.0f, -250.0f), 76.0f, kSteps);
  gamePanel.candleCounterTutorial =
      &BuildCounter(engine, "CandleCounterTutorial", panelObject.GetTransform(), vec2(0.0f, -260.0f), 104.0f, kSteps);
  gamePanel.candleCounterTutorial->Object().SetActive(false);
  platform::Button& pauseButton = BuildPauseButton(engine, panelObject.GetTransform());
  panelObject.SetActive(false);

  // The steering hint: a thumb circle in a ring, gently breathing. It stays low, just over the banner
  // strip, where the follow camera never puts the player (it keeps them in the middle of the free band),
  // and moves aside from a candle or the player's character under it (SteeringHintSpot).
  GameObject& hint =
      At(engine, "JoystickTutorial", root, vec2(0.5f, 0.0f), vec2(0.0f, kHudBottomBand + 120.0f), vec2(420.0f, 240.0f));
  GameObject& ring = At(engine, "Ring", hint.GetTransform(), vec2(0.5f), vec2(0.0f, 34.0f), vec2(160.0f));
  AddShape(ring, platform::SpriteShape::Ring, vec4(1.0f, 1.0f, 1.0f, 0.75f));
  GameObject& thumb = At(engine, "Thumb", hint.GetTransform(), vec2(0.5f), vec2(0.0f, 34.0f), vec2(70.0f));
  AddShape(thumb, platform::SpriteShape::Circle, vec4(1.0f, 0.62f, 0.25f, 0.95f));
  auto& spot = hint.AddComponent<SteeringHintSpot>();
  for (float x : {0.0f, -300.0f, 300.0f}) spot.spots.push_back(vec2(x, kHudBottomBand + 120.0f));
  platform::TweenAnchoredPosition(engine.Tweens(), *thumb.GetComponent<platform::RectTransform>(), vec2(40.0f, 58.0f),
                                  0.9f)
      ->SetEase(platform::Ease::InOutSine)
      ->SetLoops(-1, platform::LoopType::Yoyo);
  // Texts straight over the floor get a dark edge, so they read on grass, sand and ice alike.
  auto hintOutline = Outline(vec4(0.05f, 0.07f, 0.15f, 0.9f), 4.0f);
  hintOutline->name = "HintOutline";
  platform::Text& hintText = Label(engine, "Text", hint.GetTransform(), vec2(0.5f, 0.0f), vec2(0.0f, 24.0f),
                                   vec2(420.0f, 56.0f), Tr(engine, "hud.drag_to_move"), 44.0f, kWhite);
  hintText.material = hintOutline;
  hintText.autoSize = true;  // the keyboard's words are the longest
  hint.AddComponent<MoveHint>().text = &hintText;
  hint.SetActive(false);

  // The frozen countdown: a frosty badge with the seconds left to be thawed.
  GameObject& countdownObject = At(engine, "CountdownPanel", root, vec2(0.5f), vec2(0.0f, 470.0f), vec2(300.0f));
  GameObject& halo = At(engine, "Halo", countdownObject.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(300.0f));
  // Names over a crowd around the frozen player keep out of the badge and its caption.
  AddShape(halo, platform::SpriteShape::Circle, vec4(0.55f, 0.85f, 1.0f, 0.35f)).keepsSceneTextsOut = true;
  GameObject& disc = At(engine, "Disc", countdownObject.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(240.0f));
  AddShape(disc, platform::SpriteShape::Circle, kIceDeep);
  GameObject& rim = At(engine, "Rim", countdownObject.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(240.0f));
  AddShape(rim, platform::SpriteShape::Ring, vec4(0.80f, 0.95f, 1.0f, 1.0f));
  platform::Text& digits = Label(engine, "TimeText", countdownObject.GetTransform(), vec2(0.5f), vec2(0.0f, -6.0f),
                                 vec2(200.0f, 180.0f), "5", 150.0f, kWhite);
  auto frozenOutline = Outline(vec4(0.03f, 0.12f, 0.32f, 1.0f), 5.0f);
  frozenOutline->name = "FrozenOutline";
  platform::Text& caption = Label(engine, "Caption", countdownObject.GetTransform(), vec2(0.5f), vec2(0.0f, -178.0f),
                                  vec2(600.0f, 70.0f), Tr(engine, "hud.frozen"), 56.0f, vec4(0.80f, 0.95f, 1.0f, 1.0f));
  caption.material = frozenOutline;
  caption.keepsSceneTextsOut = true;
  // Beside the frozen player on a landscape screen, where the portrait place is off the top.
  InLandscape(countdownObject, vec2(0.5f), vec2(600.0f, 160.0f));
  auto& countdown = countdownObject.AddComponent<CountdownPanel>();
  countdown.timeText = &digits;
  countdownObject.SetActive(false);
  return {&gamePanel, &hint, &countdown, &pauseButton};
}

// The two sides, cold on the left and warm on the right, under the prompt to choose (in `outline`).
struct SideButtons {
  GameObject* modes;
  platform::Button* ice;
  platform::Button* fire;
};

SideButtons BuildSideButtons(platform::Engine& engine, Transform& t, MenuPanel& menu,
                             const std::shared_ptr<platform::UiMaterial>& outline) {
  GameObject& modes = At(engine, "ModeButtons", t, vec2(0.5f, 0.0f), vec2(0.0f, 720.0f), vec2(1000.0f, 420.0f));
  Label(engine, "Prompt", modes.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, 50.0f), vec2(900.0f, 70.0f),
        Tr(engine, "menu.choose_side"), 60.0f, kWhite)
      .material = outline;
  MadeButton ice = MakeButton(engine, "IceButton", modes.GetTransform(), vec2(0.5f), vec2(-250.0f, 0.0f),
                              vec2(440.0f, 400.0f), "", 0.0f, kIce);
  MadeButton fire = MakeButton(engine, "FireButton", modes.GetTransform(), vec2(0.5f), vec2(250.0f, 0.0f),
                               vec2(440.0f, 400.0f), "", 0.0f, kFire);
  struct Side {
    MadeButton made;
    int icon;
    std::string name;
    std::string goal;
    vec4 deep;
  };
  for (const Side& side : {Side{ice, 4, Tr(engine, "menu.ice"), Tr(engine, "menu.ice_goal"), kIceDeep},
                           Side{fire, 5, Tr(engine, "menu.fire"), Tr(engine, "menu.fire_goal"), kFireDeep}}) {
    Transform& bt = side.made.button->GetTransform();
    side.made.label->Object().SetActive(false);
    GameObject& disc = At(engine, "IconDisc", bt, vec2(0.5f), vec2(0.0f, 70.0f), vec2(190.0f));
    AddShape(disc, platform::SpriteShape::Circle, side.deep);
    AddIcon(At(engine, "Icon", disc.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(130.0f)), side.icon);
    // As wide as the longest name needs, so the tutorial hand can point beside it.
    Label(engine, "Name", bt, vec2(0.5f), vec2(0.0f, -80.0f), vec2(260.0f, 100.0f), side.name, 88.0f, kWhite).autoSize =
        true;
    Label(engine, "Goal", bt, vec2(0.5f), vec2(0.0f, -150.0f), vec2(400.0f, 56.0f), side.goal, 40.0f,
          vec4(1.0f, 1.0f, 1.0f, 0.9f), false);
  }
  CallOnClick(*ice.button, menu, &MenuPanel::OnSelectIce);
  CallOnClick(*fire.button, menu, &MenuPanel::OnSelectFire);
  return {&modes, ice.button, fire.button};
}

// Bonus levels: one golden button, played on the fire side (gold is collected, not candles lit). Both
// it and its parent start hidden.
struct BonusButton {
  GameObject* parent;
  platform::Button* button;
};

BonusButton BuildBonusButton(platform::Engine& engine, Transform& t, MenuPanel& menu) {
  GameObject& bonusParent = At(engine, "BonusParent", t, vec2(0.5f, 0.0f), vec2(0.0f, 720.0f), vec2(1000.0f, 420.0f));
  MadeButton bonus = MakeButton(engine, "BonusButton", bonusParent.GetTransform(), vec2(0.5f), vec2(0.0f),
                                vec2(760.0f, 360.0f), "", 0.0f, kGold);
  bonus.label->Object().SetActive(false);
  AddIcon(At(engine, "Icon", bonus.button->GetTransform(), vec2(0.5f), vec2(0.0f, 70.0f), vec2(150.0f)), 0);
  Label(engine, "Name", bonus.button->GetTransform(), vec2(0.5f), vec2(0.0f, -70.0f), vec2(700.0f, 100.0f),
        Tr(engine, "menu.bonus"), 84.0f, vec4(0.35f, 0.18f, 0.02f, 1.0f));
  Label(engine, "Goal", bonus.button->GetTransform(), vec2(0.5f), vec2(0.0f, -140.0f), vec2(700.0f, 56.0f),
        Tr(engine, "menu.bonus_goal"), 42.0f, vec4(0.35f, 0.18f, 0.02f, 0.9f), false);
  CallOnClick(*bonus.button, menu, &MenuPanel::OnSelectFire);
  bonus.button->Object().SetActive(false);
  bonusParent.SetActive(false);
  return {&bonusParent, bonus.button};
}

// A switch in a bottom corner, clear of the advertisement banner strip: its caption over the toggle.
platform::Toggle* BuildSwitch(platform::Engine& engine, Transform& t, const std::string& name,
                              const std::string& caption, vec2 anchor, vec2 position) {
  GameObject& group = At(engine, name + "Group", t, anchor, position, vec2(220.0f, 170.0f));
  AddPanel(group, kChrome, 36.0f).raycastTarget = false;
  Label(engine, "Caption", group.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, -40.0f), vec2(200.0f, 56.0f), caption,
        40.0f, kSoftWhite);
  GameObject& toggleObject =
      At(engine, name, group.GetTransform(), vec2(0.5f, 0.0f), vec2(0.0f, 55.0f), vec2(150.0f, 72.0f));
  auto& toggle = toggleObject.AddComponent<platform::Toggle>();
  toggle.SetIsOnWithoutNotify(true);  // the usual state, until the menu loads the stored one
  return &toggle;
}

// The language, between the switches: its caption over the shown language's own name.
platform::Button* BuildLanguageButton(platform::Engine& engine, Transform& t) {
  GameObject& languageGroup =
      At(engine, "LanguageGroup", t, vec2(0.5f, 0.0f), vec2(0.0f, 228.0f), vec2(400.0f, 170.0f));
  AddPanel(languageGroup, kChrome, 36.0f).raycastTarget = false;
  Label(engine, "Caption", languageGroup.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, -40.0f), vec2(360.0f, 56.0f),
        Tr(engine, "settings.language"), 40.0f, kSoftWhite)
      .autoSize = true;
  MadeButton language = MakeButton(engine, "LanguageButton", languageGroup.GetTransform(), vec2(0.5f, 0.0f),
                                   vec2(0.0f, 55.0f), vec2(340.0f, 76.0f), ShownLanguageName(engine), 40.0f,
                                   vec4(0.36f, 0.40f, 0.55f, 1.0f), vec2(30.0f, 10.0f));
  language.label->autoSize = true;
  return language.button;
}

MenuPanel& BuildMenu(platform::Engine& engine, Transform& root, platform::Button** shopButton,
                     platform::Button** languageButton) {
  GameObject& object = Fill(engine, "MenuPanel", root);
  // Made for the portrait canvas: on a wider screen a centred portrait column, as low as 1560 units (the
  // corner buttons, the title, the sides, the boosted start and the switches still clear of each other)
  // so that a landscape screen shows it as large as it can, its switches above the banner strip.
  object.GetComponent<platform::RectTransform>()->SetRule(
      std::make_shared<platform::PortraitColumn>(1560.0f, kHudBottomBand));
  auto& menu = object.AddComponent<MenuPanel>();
  Transform& t = object.GetTransform();

  // Title over the overview of the arena.
  auto& title = Label(engine, "Title", t, vec2(0.5f, 1.0f), vec2(0.0f, -420.0f), vec2(1000.0f, 150.0f),
                      Tr(engine, "menu.title"), 120.0f, vec4(1.0f, 0.78f, 0.35f, 1.0f));
  auto outline = Outline(vec4(0.30f, 0.07f, 0.02f, 1.0f), 5.0f);
  outline->name = "TitleOutline";
  title.material = outline;

  const SideButtons sides = BuildSideButtons(engine, t, menu, outline);
  const BonusButton bonus = BuildBonusButton(engine, t, menu);

  // The boosted start, paid by a rewarded advertisement.
  MadeButton boost = MakeButton(engine, "StartWithBoostButton", t, vec2(0.5f, 0.0f), vec2(0.0f, 410.0f),
                                vec2(700.0f, 150.0f), Tr(engine, "menu.boost"), 56.0f, kGreen);
  CallOnClick(*boost.button, menu, &MenuPanel::OnClickStartWithBoost);

  menu.soundToggle =
      BuildSwitch(engine, t, "SoundToggle", Tr(engine, "settings.sound"), vec2(0.0f, 0.0f), vec2(140.0f, 228.0f));
  menu.hapticToggle =
      BuildSwitch(engine, t, "HapticToggle", Tr(engine, "settings.haptics"), vec2(1.0f, 0.0f), vec2(-140.0f, 228.0f));
  *languageButton = BuildLanguageButton(engine, t);

  // The shop is a place to visit between levels: its button comes and goes with the menu. Wide enough for
  // "Boutique" or "Магазин" at the size the English word has.
  MadeButton shop = MakeButton(engine, "ShopButton", t, vec2(0.0f, 1.0f), vec2(145.0f, -232.0f), vec2(220.0f, 120.0f),
                               Tr(engine, "menu.shop"), 40.0f, vec4(0.55f, 0.30f, 0.85f, 1.0f));
  *shopButton = shop.button;

  // Leaving the game, on the desktop only: a page is closed by its browser, a phone app by its system.
  MadeButton quit = MakeButton(engine, "QuitButton", t, vec2(1.0f, 1.0f), vec2(-145.0f, -232.0f), vec2(220.0f, 120.0f),
                               Tr(engine, "menu.quit"), 40.0f, vec4(0.36f, 0.40f, 0.55f, 1.0f));
  CallOnClick(*quit.button, menu, &MenuPanel::OnClickQuit);
  quit.button->Object().SetActive(!platform::PageQuery().has_value());
  menu.quitButton = quit.button;

  menu.modeButtons = sides.modes;
  menu.bonusParent = bonus.parent;
  menu.iceButton = sides.ice;
  menu.fireButton = sides.fire;
  menu.bonusButton = bonus.button;
  menu.startWithBoostButton = boost.button;
  menu.boostButtonText = boost.label;
  // No tap in the menu's first 0.1 s: the buttons wait for the menu to enable them.
  for (platform::Button* button : {sides.ice, sides.fire, bonus.button, boost.button}) button->SetEnabled(false);
  object.SetActive(false);
  return menu;
}

// The language list: the device's language first, then every language of the table in its own name; the
// player's current choice is the golden one.
LanguagePanel& BuildLanguages(platform::Engine& engine, Transform& root) {
  const platform::StringTable& table = platform::Texts(engine);
  std::vector<std::pair<std::string, std::string>> entries{{"", Tr(engine, "language.device")}};
  for (const auto& info : table.Languages()) entries.emplace_back(info.tag, info.name);
  const platform::PrefsStore* store = engine.GetService<platform::PrefsStore>();
  const int stored = store ? store->GetInt(GameSettings::kLanguageKey, 0) : 0;

  constexpr float kRow = 116.0f;
  const float height = 300.0f + kRow * static_cast<float>(entries.size());
  GameObject* panel = nullptr;
  GameObject& card = Card(engine, "LanguagePanel", root, vec2(820.0f, height), &panel);
  Transform& c = card.GetTransform();
  Label(engine, "Title", c, vec2(0.5f, 1.0f), vec2(0.0f, -100.0f), vec2(560.0f, 110.0f), Tr(engine, "language.title"),
        84.0f, kGold)
      .autoSize = true;
  MadeButton close = MakeButton(engine, "CloseButton", c, vec2(1.0f, 1.0f), vec2(-80.0f, -80.0f), vec2(100.0f),
                                Tr(engine, "shop.close"), 56.0f, vec4(0.80f, 0.28f, 0.25f, 1.0f), vec2(20.0f));
  close.button->cornerRadius = 50.0f;
  close.button->backsOut = true;
  panel->SetActive(false);
  // Made inactive first: the panel's Awake, which subscribes to its buttons, runs when it is first opened.
  auto& languages = panel->AddComponent<LanguagePanel>();
  languages.closeButton = close.button;
  float y = -230.0f;
  for (const auto& [tag, name] : entries) {
    const bool chosen = tag.empty() ? stored == 0 : stored == GameSettings::PackLanguage(tag);
    MadeButton entry = MakeButton(engine, "Language " + (tag.empty() ? std::string("device") : tag), c,
                                  vec2(0.5f, 1.0f), vec2(0.0f, y), vec2(620.0f, 100.0f), name, 52.0f,
                                  chosen ? kGold : vec4(0.20f, 0.42f, 0.85f, 1.0f), vec2(40.0f, 16.0f));
    entry.label->autoSize = true;
    if (chosen) entry.label->colour = vec4(0.35f, 0.18f, 0.02f, 1.0f);
    languages.entries.push_back({tag, entry.button});
    y -= kRow;
  }
  return languages;
}

TutorialPanel& BuildTutorial(platform::Engine& engine, Transform& root, platform::Canvas& canvas, MenuPanel& menu) {
  GameObject& object = Fill(engine, "TutorialPanel", root);
  auto& panel = object.AddComponent<TutorialPanel>();
  auto spotlight = std::make_shared<platform::UiMaterial>();
  spotlight->name = "TutorialCircle";
  spotlight->look = platform::MaterialLook::Spotlight;
  spotlight->SetVector("_Radius", vec4(0.23f, 0.0f, 0.0f, 0.0f));
  GameObject& cover = Fill(engine, "Highlight", object.GetTransform());
  auto& coverImage = AddShape(cover, platform::SpriteShape::RoundedRect, vec4(0.0f, 0.0f, 0.05f, 0.6f));
  coverImage.material = spotlight;

  // The hand's origin sits just under the button's middle, on the top of its name: the fingertip touches
  // the button beside the name, the palm rests to its right, and the hint hangs under the button, so
  // the name is never covered.
  GameObject& hand = At(engine, "Hand", object.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(60.0f));
  const vec2 fingertip(175.0f, -40.0f);
  const vec2 palmAt = fingertip + vec2(64.0f, 0.0f);
  GameObject& tip = At(engine, "Tip", hand.GetTransform(), vec2(0.5f), fingertip, vec2(48.0f));
  tip.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
  AddShape(tip, platform::SpriteShape::RoundedRect, kWhite).cornerRadius = 8.0f;
  GameObject& palm = At(engine, "Palm", hand.GetTransform(), vec2(0.5f), palmAt, vec2(84.0f));
  AddShape(palm, platform::SpriteShape::Circle, vec4(1.0f, 1.0f, 1.0f, 0.28f));
  GameObject& ring = At(engine, "Ring", hand.GetTransform(), vec2(0.5f), palmAt, vec2(84.0f));
  AddShape(ring, platform::SpriteShape::Ring, vec4(1.0f, 0.55f, 0.2f, 1.0f));
  Label(engine, "Text", hand.GetTransform(), vec2(0.5f), vec2(0.0f, -196.0f), vec2(400.0f, 64.0f),
        Tr(engine, "tutorial.tap_here"), 52.0f, kWhite);
  platform::TweenScale(engine.Tweens(), *hand.GetComponent<platform::RectTransform>(), glm::vec3(1.12f), 0.6f)
      ->SetEase(platform::Ease::InOutSine)
      ->SetLoops(-1, platform::LoopType::Yoyo);

  panel.handParent = hand.GetComponent<platform::RectTransform>();
  panel.fireButton = &menu.fireButton->Rect();
  panel.iceButton = &menu.iceButton->Rect();
  panel.circleMaterial = spotlight;
  panel.cam = &canvas;
  object.SetActive(false);
  return panel;
}

// A centred card on a dimmed screen (the dimmer takes the taps meant for the game behind).
YouWinPanel& BuildYouWin(platform::Engine& engine, Transform& root) {
  GameObject* panel = nullptr;
  GameObject& card = Card(engine, "YouWinPanel", root, vec2(880.0f, 620.0f), &panel);
  Label(engine, "Stars", card.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, -150.0f), vec2(700.0f, 150.0f),
        "<sprite=3><sprite=3><sprite=3>", 130.0f, kWhite);
  auto& title = Label(engine, "Title", card.GetTransform(), vec2(0.5f), vec2(0.0f, -40.0f), vec2(800.0f, 150.0f),
                      Tr(engine, "win.title"), 128.0f, kGold);
  title.material = Outline(vec4(0.40f, 0.16f, 0.02f, 1.0f), 6.0f);
  Label(engine, "Subtitle", card.GetTransform(), vec2(0.5f, 0.0f), vec2(0.0f, 110.0f), vec2(800.0f, 70.0f),
        Tr(engine, "win.subtitle"), 56.0f, kSoftWhite, false);
  auto& win = panel->AddComponent<YouWinPanel>();
  panel->SetActive(false);
  return win;
}

FailPanel& BuildFail(platform::Engine& engine, Transform& root) {
  GameObject* panel = nullptr;
  GameObject& card = Card(engine, "FailPanel", root, vec2(880.0f, 900.0f), &panel);
  platform::Text& icon = Label(engine, "Icon", card.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, -130.0f),
                               vec2(300.0f, 150.0f), "<sprite=4>", 130.0f, kWhite);
  Label(engine, "Title", card.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, -290.0f), vec2(800.0f, 130.0f),
        Tr(engine, "fail.title"), 104.0f, vec4(1.0f, 0.45f, 0.38f, 1.0f));
  auto& fail = panel->AddComponent<FailPanel>();
  fail.iconText = &icon;
  fail.reasonText = &Label(engine, "Reason", card.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, -400.0f),
                           vec2(820.0f, 70.0f), "", 48.0f, kSoftWhite, false);
  MadeButton skip = MakeButton(engine, "SkipButton", card.GetTransform(), vec2(0.5f, 0.0f), vec2(0.0f, 330.0f),
                               vec2(640.0f, 140.0f), Tr(engine, "fail.skip"), 56.0f, kGreen);
  MadeButton restart = MakeButton(engine, "RestartButton", card.GetTransform(), vec2(0.5f, 0.0f), vec2(0.0f, 140.0f),
                                  vec2(640.0f, 140.0f), Tr(engine, "fail.restart"), 60.0f, kIce);
  CallOnClick(*skip.button, fail, &FailPanel::OnClickSkip);
  CallOnClick(*restart.button, fail, &FailPanel::OnClickRestart);
  panel->SetActive(false);
  return fail;
}

BonusGoldPanel& BuildBonusGold(platform::Engine& engine, Transform& root) {
  GameObject* panel = nullptr;
  GameObject& card = Card(engine, "BonusGoldPanel", root, vec2(880.0f, 880.0f), &panel);
  Label(engine, "Title", card.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, -110.0f), vec2(800.0f, 120.0f),
        Tr(engine, "bonus.title"), 100.0f, kGold);
  GameObject& glow = At(engine, "Glow", card.GetTransform(), vec2(0.5f), vec2(0.0f, 100.0f), vec2(560.0f, 200.0f));
  AddPanel(glow, vec4(1.0f, 0.80f, 0.22f, 0.14f), 100.0f).raycastTarget = false;
  platform::Text& amount = Label(engine, "GoldText", glow.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(520.0f, 160.0f),
                                 Tr(engine, "bonus.amount", {{"gold", 0}}), 120.0f, kGold);
  auto& bonus = panel->AddComponent<BonusGoldPanel>();
  MadeButton rewarded = MakeButton(engine, "RewardedButton", card.GetTransform(), vec2(0.5f, 0.0f), vec2(0.0f, 280.0f),
                                   vec2(640.0f, 150.0f), Tr(engine, "bonus.claim"), 60.0f, kGreen);
  MadeButton decline = MakeButton(engine, "NoThanksButton", card.GetTransform(), vec2(0.5f, 0.0f), vec2(0.0f, 100.0f),
                                  vec2(420.0f, 100.0f), Tr(engine, "offer.no_thanks"), 44.0f, vec4(0.0f));
  decline.label->colour = vec4(1.0f, 1.0f, 1.0f, 0.7f);
  CallOnClick(*rewarded.button, bonus, &BonusGoldPanel::OnClickPurchase);
  decline.button->backsOut = true;
  CallOnClick(*decline.button, bonus, &BonusGoldPanel::OnClickNext);
  bonus.goldText = &amount;
  bonus.rewardedButton = &rewarded.button->Object();
  bonus.noThanksButton = &decline.button->Object();
  decline.button->Object().SetActive(false);
  panel->SetActive(false);
  return bonus;
}

PausePanel& BuildPause(platform::Engine& engine, Transform& root) {
  GameObject* panel = nullptr;
  GameObject& card = Card(engine, "PausePanel", root, vec2(820.0f, 1080.0f), &panel);
  Label(engine, "Title", card.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, -120.0f), vec2(700.0f, 130.0f),
        Tr(engine, "pause.title"), 110.0f, kWhite);
  auto switchRow = [&](const std::string& name, const std::string& caption, float y) {
    GameObject& row =
        At(engine, name + "Row", card.GetTransform(), vec2(0.5f, 1.0f), vec2(0.0f, y), vec2(640.0f, 110.0f));
    Label(engine, "Caption", row.GetTransform(), vec2(0.0f, 0.5f), vec2(170.0f, 0.0f), vec2(340.0f, 80.0f), caption,
          56.0f, kSoftWhite);
    GameObject& toggleObject =
        At(engine, name, row.GetTransform(), vec2(1.0f, 0.5f), vec2(-100.0f, 0.0f), vec2(150.0f, 72.0f));
    return &toggleObject.AddComponent<platform::Toggle>();
  };
  platform::Toggle* sound = switchRow("SoundToggle", Tr(engine, "settings.sound"), -290.0f);
  platform::Toggle* haptic = switchRow("HapticToggle", Tr(engine, "settings.haptics"), -420.0f);
  // Going on comes first and largest; starting over and leaving are below it.
  MadeButton resume = MakeButton(engine, "ResumeButton", card.GetTransform(), vec2(0.5f, 0.0f), vec2(0.0f, 470.0f),
                                 vec2(600.0f, 150.0f), Tr(engine, "pause.resume"), 64.0f, kGreen);
  resume.button->backsOut = true;
  MadeButton restart = MakeButton(engine, "PauseRestartButton", card.GetTransform(), vec2(0.5f, 0.0f),
                                  vec2(0.0f, 295.0f), vec2(600.0f, 130.0f), Tr(engine, "pause.restart"), 56.0f, kIce);
  MadeButton menu = MakeButton(engine, "PauseMenuButton", card.GetTransform(), vec2(0.5f, 0.0f), vec2(0.0f, 135.0f),
                               vec2(600.0f, 130.0f), Tr(engine, "pause.menu"), 56.0f, vec4(0.36f, 0.40f, 0.55f, 1.0f));
  panel->SetActive(false);
  // Made inactive first: the panel's Awake, which subscribes to its controls, runs when it is first opened.
  auto& pause = panel->AddComponent<PausePanel>();
  pause.resumeButton = resume.button;
  pause.restartButton = restart.button;
  pause.menuButton = menu.button;
  pause.soundToggle = sound;
  pause.hapticToggle = haptic;
  return pause;
}

GameObject& BuildSpinner(platform::Engine& engine, Transform& root) {
  GameObject& object = Fill(engine, "AdSpinner", root);
  // Covers the whole screen with a corner radius of 0, so that no gaps show at the corners. Its
  // raycastTarget is not switched off as it is on the HUD plates, so the panel lies between the
  // player's taps and the screens below it.
  AddPanel(object, vec4(0.0f, 0.0f, 0.04f, 0.45f), 0.0f);
  GameObject& wheel = At(engine, "Spinner", object.GetTransform(), vec2(0.5f), vec2(0.0f), vec2(180.0f));
  AddShape(wheel, platform::SpriteShape::Arc, kWhite);
  wheel.AddComponent<Spinner>();
  object.SetActive(false);
  return object;
}

}  // namespace

GameScreens BuildGameScreens(platform::Engine& engine) {
  GameScreens out;
  GameObject& root = engine.CreateObject("Screens");
  auto& canvas = root.AddComponent<platform::Canvas>();
  Transform& t = root.GetTransform();
  out.canvas = &canvas;

  // Bottom to top.
  out.joystick = &BuildJoystick(engine, t);
  out.indicators = &BuildIndicators(engine, t, canvas);
  Hud hud = BuildHud(engine, t);
  // While the steering hint shows, arrows along the bottom sit above it.
  out.indicators->keepClearAbove = {hud.joystickTutorial->GetComponent<platform::RectTransform>()};
  hud.joystickTutorial->GetComponent<SteeringHintSpot>()->canvas = &canvas;
  auto& seeThrough = hud.gamePanel->Object().AddComponent<CounterSeeThrough>();
  seeThrough.canvas = &canvas;
  seeThrough.counters = {hud.gamePanel->candleCounter, hud.gamePanel->candleCounterTutorial};
  TopBar bar = BuildTopBar(engine, t);
  platform::Button* shopButton = nullptr;
  platform::Button* languageButton = nullptr;
  MenuPanel& menu = BuildMenu(engine, t, &shopButton, &languageButton);
  TutorialPanel& tutorial = BuildTutorial(engine, t, canvas, menu);
  YouWinPanel& win = BuildYouWin(engine, t);
  FailPanel& fail = BuildFail(engine, t);
  BonusGoldPanel& bonus = BuildBonusGold(engine, t);
  PausePanel& pause = BuildPause(engine, t);
  LanguagePanel& languages = BuildLanguages(engine, t);
  out.overlayLayer = &Fill(engine, "Overlays", t).GetTransform();
  GameObject& spinner = BuildSpinner(engine, t);

  GameObject& uiObject = engine.CreateObject("UIController", &t);
  auto& ui = uiObject.AddComponent<UIController>();
  ui.youWinPanel = &win;
  ui.failPanel = &fail;
  ui.gamePanel = hud.gamePanel;
  ui.countdownPanel = hud.countdown;
  ui.menuPanel = &menu;
  ui.bonusGoldPanel = &bonus;
  ui.uiTimer = bar.timer;
  ui.joystickTutorial = hud.joystickTutorial;
  ui.goldText = bar.goldText;
  ui.levelText = bar.levelText;
  ui.tutorialPanel = &tutorial;
  ui.adSpinner = &spinner;
  ui.shopButton = shopButton;
  CallOnClick(*shopButton, ui, &UIController::OnShopClick);

  // The developer panel's door: a small corner button, only in developer mode.
  MadeButton admin = MakeButton(engine, "AdminButton", t, vec2(1.0f, 1.0f), vec2(-80.0f, -330.0f), vec2(110.0f, 56.0f),
                                "DEV", 30.0f, vec4(0.3f, 0.3f, 0.35f, 0.6f));
  CallOnClick(*admin.button, ui, &UIController::OnClickAdmin);
  admin.button->Object().SetActive(engine.IsDeveloperMode());
  auto& pauseKeys = root.AddComponent<PauseKeys>();
  pauseKeys.pausePanel = &pause;
  pauseKeys.gamePanel = &hud.gamePanel->Object();
  CallOnClick(*hud.pauseButton, pause, &PausePanel::Open);
  pause.onRestart.Subscribe([&ui] { ui.OnClickPauseRestart(); }, ui.LifeToken());
  pause.onMenu.Subscribe([&ui] { ui.OnClickPauseMenu(); }, ui.LifeToken());
  CallOnClick(*languageButton, languages, &LanguagePanel::Open);
  // The menu is built again in the chosen language: the level loads anew, still in its menu.
  languages.onChosen.Subscribe([&ui](const std::string&) { ui.OnClickRestart(); }, ui.LifeToken());
  out.pause = &pause;
  out.languages = &languages;
  out.ui = &ui;
  return out;
}

}  // namespace emberfrost
