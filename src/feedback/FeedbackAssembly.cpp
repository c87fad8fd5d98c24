/*
 * Builds a ready FxController from its JSON content. The bonus text's look and the coin size
 * become object templates, and the five haptic entries become feedback players on child objects. A
 * template is a function that runs later, once for each object made from it, so it captures its
 * settings by value instead of referring to the JSON. The accepted keys are listed next to the
 * code that reads them, and a new setting has to be added in both places. The result screens'
 * hooks are applied separately, once their panels exist.
 */
#include "feedback/FeedbackAssembly.h"

#include "feedback/FxController.h"
#include "feedback/HookSets.h"
#include "platform/content/Content.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/haptics/Haptics.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "ui/HudWidgets.h"
#include "ui/ResultPanels.h"
#include "ui/UIController.h"

#include <memory>
#include <string>

namespace emberfrost {

namespace {

// The initial values double as the defaults for keys that content leaves out.
struct BonusTextLook {
  float fontSize = 64.0f;
  glm::vec4 colour{0.55f, 1.0f, 0.45f, 1.0f};
  glm::vec4 outlineColour{0.05f, 0.25f, 0.05f, 1.0f};
  float riseFrom = 2.2f;  // [m] above the position
  float riseTo = 3.4f;    // [m]
  float riseTime = 1.2f;  // [s] > 0
  float popTime = 0.3f;   // [s] > 0
};

BonusTextLook ReadBonusTextLook(const platform::JsonCursor& json) {
  json.ExpectOnly({"fontSize", "colour", "outlineColour", "riseFrom", "riseTo", "riseTime", "popTime"});
  BonusTextLook look;
  look.fontSize = json.GetOr("fontSize", look.fontSize, platform::Positive);
  look.colour = json.GetOr("colour", look.colour);
  look.outlineColour = json.GetOr("outlineColour", look.outlineColour);
  look.riseFrom = json.GetOr("riseFrom", look.riseFrom);
  look.riseTo = json.GetOr("riseTo", look.riseTo);
  look.riseTime = json.GetOr("riseTime", look.riseTime, platform::Positive);
  look.popTime = json.GetOr("popTime", look.popTime, platform::Positive);
  return look;
}

// "+N s!" over the player: pops up from nothing and drifts upwards while it is shown.
platform::ObjectTemplate BonusTextTemplate(const BonusTextLook& look) {
  // One outline material is made for each template and given to every text built from it. The
  // shared_ptr captured by the lambda keeps it alive as long as the template.
  auto outline = std::make_shared<platform::UiMaterial>();
  outline->name = "BonusTimeOutline";
  outline->look = platform::MaterialLook::Outline;
  outline->outlineColour = look.outlineColour;
  outline->outlineWidth = 5.0f;
  return [look, outline](platform::GameObject& root) {
    auto& text = root.AddComponent<platform::WorldText>();
    text.fontSize = look.fontSize;
    text.colour = look.colour;
    text.bold = true;
    text.material = outline;
    text.offset = {0.0f, look.riseFrom, 0.0f};
    // Links the component to the text beside it, so ShowBonusTime only has to find the
    // BonusTimeText on the copy.
    root.AddComponent<BonusTimeText>().text = &text;
    platform::TweenManager& tweens = root.GetEngine().Tweens();
    platform::WorldText* t = &text;
    // Both tweens start together. With the defaults the size goes from 0 to 64 in 0.3 s, briefly
    // overshooting because of OutBack, while the offset keeps climbing from 2.2 to 3.4 until 1.2
    // s.
    tweens.To([t](float size) { t->fontSize = size; }, 0.0f, look.fontSize, look.popTime)
        ->SetEase(platform::Ease::OutBack)
        ->SetLink(text.LifeToken());
    tweens.To([t](float y) { t->offset.y = y; }, look.riseFrom, look.riseTo, look.riseTime)
        ->SetEase(platform::Ease::OutCubic)
        ->SetLink(text.LifeToken());
  };
}

platform::ObjectTemplate GoldCoinTemplate(float size) {
  return [size](platform::GameObject& root) {
    // Added before FlyingGoldCoin, whose Awake looks this component up.
    auto& rect = root.AddComponent<platform::RectTransform>();
    rect.sizeDelta = glm::vec2(size);
    auto& image = root.AddComponent<platform::UiImage>();
    image.sprite.icon = 0;  // the gold coin of the icon set
    // Keeps the coins from catching presses meant for the interface under them.
    image.raycastTarget = false;
    root.AddComponent<FlyingGoldCoin>();
  };
}

platform::FeedbackPlayer& HapticPlayer(platform::GameObject& parent, const platform::JsonCursor& haptics,
                                       const char* field) {
  platform::Engine& engine = parent.GetEngine();
  std::string name = field;
  // Raises the first letter for the object's name, so "hapticFail" becomes "HapticFail". This
  // needs a field name that begins with a lowercase ASCII letter.
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  platform::GameObject& object = engine.CreateObject(name, &parent.GetTransform());
  auto& player = object.AddComponent<platform::FeedbackPlayer>();
  player.effects = platform::ParseFeedbackEffects(haptics[field]);
  // Checking the preset names while building ties a misspelt one to its content field, instead of
  // leaving it to the first pulse. Without a Haptics service the names go unchecked.
  if (const auto* presets = engine.GetService<platform::Haptics>())
    for (const platform::FeedbackEffect& effect : player.effects)
      if (effect.kind == platform::FeedbackEffect::Kind::Vibration && !presets->FindPreset(effect.name))
        haptics[field].Fail("names no vibration preset: \"" + effect.name + "\"");
  player.Initialize();
  return player;
}

}  // namespace

FxController& BuildFxController(platform::Engine& engine, platform::Content& content, platform::Transform& canvasRoot,
                                platform::RectTransform& goldTarget) {
  const platform::JsonCursor json = content.Load(kFxControllerFile);
  json.ExpectOnly({"haptics", "bonusTimeText", "goldCoin"});
  const platform::JsonCursor haptics = json["haptics"];
  haptics.ExpectOnly({"hapticSuccess", "hapticFail", "hapticLight", "hapticMedium", "hapticHard"});
  const platform::JsonCursor coin = json["goldCoin"];
  coin.ExpectOnly({"size"});

  // The coins' layer: over the whole canvas, above everything built before it.
  platform::GameObject& layer = engine.CreateObject("GoldCoins", &canvasRoot);
  auto& layerRect = layer.AddComponent<platform::RectTransform>();
  layerRect.Stretch();

  platform::GameObject& object = engine.CreateObject("FxController");
  auto& fx = object.AddComponent<FxController>();
  fx.timeBonusPrefab = BonusTextTemplate(ReadBonusTextLook(json["bonusTimeText"]));
  // Read with Get rather than GetOr: unlike the bonus text's settings, the coin size has no
  // default here.
  fx.goldPrefab = GoldCoinTemplate(coin.Get<float>("size", platform::Positive));
  // The controller receives the coin layer, not the canvas root, so new coins land in that layer.
  fx.canvasTransform = &layerRect;
  fx.goldTarget = &goldTarget;
  fx.hapticSuccess = &HapticPlayer(object, haptics, "hapticSuccess");
  fx.hapticFail = &HapticPlayer(object, haptics, "hapticFail");
  fx.hapticLight = &HapticPlayer(object, haptics, "hapticLight");
  fx.hapticMedium = &HapticPlayer(object, haptics, "hapticMedium");
  fx.hapticHard = &HapticPlayer(object, haptics, "hapticHard");
  return fx;
}

void ApplyResultScreenHooks(UIController& ui) {
  // Either panel may be unset; its hook set is then skipped and the other still applied.
  if (ui.youWinPanel) ApplyContentHooks(ui.youWinPanel->Object(), "youWinPanel");
  if (ui.failPanel) ApplyContentHooks(ui.failPanel->Object(), "failPanel");
}

}  // namespace emberfrost
