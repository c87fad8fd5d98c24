// The drawer's account of texts that do not show whole, on a real window's fonts.
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace platform {
namespace {

class TextFaultsTest : public UiWindowFixture {};

TEST_F(TextFaultsTest, TextsWiderOrTallerThanTheirBoxCutByTheEdgeOrWithoutGlyphsAreListed) {
  if (IsSkipped()) return;
  Canvas& canvas = engine_.CreateObject("Canvas").AddComponent<Canvas>();
  const glm::vec2 canvasSize = ui_->CanvasSize();
  auto label = [&](const char* name, glm::vec2 centre, glm::vec2 size, float fontSize, const char* text,
                   bool autoSize = false) {
    GameObject& o = engine_.CreateObject(name, &canvas.GetTransform());
    auto& rect = o.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
    rect.sizeDelta = size;
    rect.SetAnchoredPosition(centre);
    auto& t = o.AddComponent<Text>();
    t.fontSize = fontSize;
    t.autoSize = autoSize;
    t.SetText(text);
  };
  label("Fits", {300, 1700}, {400, 100}, 48, "Ready <sprite=0> 40");
  label("TooWide", {300, 1500}, {200, 100}, 60, "WWWWWWWWWW");
  label("ShrinksToFit", {300, 1300}, {200, 100}, 60, "WWWW", true);
  label("ShrinksTooLittle", {300, 1100}, {200, 100}, 60, "WWWWWWWWWW", true);
  label("TooTall", {300, 900}, {300, 40}, 80, "Tall");
  label("CutAtTheEdge", {canvasSize.x - 20, 700}, {300, 100}, 48, "Edge");
  label("NoGlyphs", {300, 500}, {400, 100}, 48, "Ok \xE6\x97\xA5\xE6\x9C\xAC");  // two CJK characters
  GameObject& hidden = engine_.CreateObject("Hidden", &canvas.GetTransform());
  hidden.AddComponent<RectTransform>().sizeDelta = {10, 10};
  hidden.AddComponent<Text>().SetText("WWWWWWWWWWWW");
  hidden.SetActive(false);
  DrawUi({0, 0, 0, 1}, "text_faults.png", "text faults");

  UiDrawer drawer(*ui_);
  std::map<std::string, std::string> faults;
  for (const auto& fault : drawer.TextFaults(engine_)) faults[fault.object] += fault.what + "; ";
  for (const char* fine : {"Canvas/Fits", "Canvas/ShrinksToFit", "Canvas/Hidden"})
    EXPECT_EQ(faults.count(fine), 0u) << fine;
  for (const char* faulty :
       {"Canvas/TooWide", "Canvas/ShrinksTooLittle", "Canvas/TooTall", "Canvas/CutAtTheEdge", "Canvas/NoGlyphs"})
    EXPECT_EQ(faults.count(faulty), 1u) << faulty;
  EXPECT_NE(faults["Canvas/TooWide"].find("needs "), std::string::npos) << faults["Canvas/TooWide"];
  EXPECT_NE(faults["Canvas/CutAtTheEdge"].find("is cut by the edge"), std::string::npos)
      << faults["Canvas/CutAtTheEdge"];
  EXPECT_EQ(faults["Canvas/NoGlyphs"], "the fonts lack \"\xE6\x97\xA5\xE6\x9C\xAC\"; ");
  EXPECT_EQ(faults.size(), 5u);
}

}  // namespace
}  // namespace platform
