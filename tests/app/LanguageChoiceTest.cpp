// The language chosen in the menu: stored in the profile, shown at once (the menu is built again) and on
// the next start, ahead of the device's language; the device entry goes back to following the device.
#include "app/App.h"
#include "app/EngineSetup.h"
#include "core/GameSettings.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/text/StringTable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "support/TempDir.h"
#include "ui/LanguagePanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace emberfrost {
namespace {

struct Game {
  explicit Game(const std::filesystem::path& data) {
    app::Options options;
    options.headless = true;
    options.dataDir = data.string();
    options.contentDir = (std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content").string();
    options.level = 4;
    app::InstallEngineServices(engine, options, app::HostKind::Headless);
    app::RegisterScenes(engine, options);
    engine.LoadSceneNow(app::StartupSceneName(options));
    Frames(30);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine.GetInput().BeginFrame();
      engine.Frame(1.0 / 60.0);
    }
  }
  void Tap(const std::string& name) {
    platform::GameObject* object = engine.FindByName(name);
    ASSERT_NE(object, nullptr) << name;
    auto* button = object->GetComponent<platform::Button>();
    ASSERT_NE(button, nullptr) << name;
    button->Press();
    Frames(2);
  }
  // The prompt over the side buttons, as the menu shows it now.
  std::string Prompt() {
    platform::GameObject* prompt = engine.FindByName("Prompt");
    return prompt ? prompt->GetComponent<platform::Text>()->GetText() : "";
  }
  int Stored() { return engine.GetService<platform::PrefsStore>()->GetInt(GameSettings::kLanguageKey, -1); }
  platform::Engine engine;
};

TEST(LanguageChoice, TheChosenLanguageIsStoredShownAtOnceAndKeptForTheNextStart) {
  emberfrost::testing::TempDir data;
  {
    Game game(data.Path());
    ASSERT_EQ(platform::Texts(game.engine).Language(), "en") << "the tests run with an English locale";
    EXPECT_EQ(game.Prompt(), "Choose your side");
    game.Tap("LanguageButton");
    auto* panel = game.engine.FindObjectOfType<LanguagePanel>();
    ASSERT_NE(panel, nullptr) << "the list opens";
    game.Tap("Language de");
    EXPECT_EQ(game.Stored(), GameSettings::PackLanguage("de"));
    game.Frames(5);
    EXPECT_EQ(platform::Texts(game.engine).Language(), "de");
    EXPECT_EQ(game.Prompt(), "Wähle deine Seite") << "the menu is built again in German";
    EXPECT_EQ(game.engine.FindObjectOfType<LanguagePanel>(), nullptr) << "and the list is closed";
  }
  {
    Game again(data.Path());
    EXPECT_EQ(platform::Texts(again.engine).Language(), "de") << "the stored choice beats the device's English";
    EXPECT_EQ(again.Prompt(), "Wähle deine Seite");
    again.Tap("LanguageButton");
    again.Tap("Language device");
    EXPECT_EQ(again.Stored(), 0);
    again.Frames(5);
    EXPECT_EQ(again.Prompt(), "Choose your side") << "the device's language again";
  }
}

TEST(LanguageChoice, LanguageTagsPackIntoTheStoredNumberOneToOne) {
  EXPECT_EQ(GameSettings::PackLanguage("pt-BR"), GameSettings::PackLanguage("ptbr"));
  EXPECT_NE(GameSettings::PackLanguage("de"), GameSettings::PackLanguage("ed"));
  EXPECT_NE(GameSettings::PackLanguage("ru"), 0);
  EXPECT_EQ(GameSettings::PackLanguage("pseudo"), ((((16 * 27 + 19) * 27 + 5) * 27 + 21) * 27 + 4) * 27 + 15);
  EXPECT_EQ(GameSettings::PackLanguage("toolongtag"), 0);
  EXPECT_EQ(GameSettings::PackLanguage("d3"), 0);
}

}  // namespace
}  // namespace emberfrost
