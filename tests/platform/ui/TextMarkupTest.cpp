#include "platform/ui/Graphics.h"
#include "platform/ui/TextMarkup.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TextRun T(std::string text) { return {TextRun::Kind::Text, std::move(text), -1}; }
TextRun I(int icon) { return {TextRun::Kind::Icon, {}, icon}; }
TextRun Br() { return {TextRun::Kind::LineBreak, {}, -1}; }

TEST(TextMarkup, SplitsTextIntoTextAndIconRuns) {
  struct Case {
    std::string text;
    std::vector<TextRun> runs;
  };
  // Spaces beside a tag stay in the neighbouring text run, and two tags in a row get no empty run
  // between them.
  const Case cases[] = {
      {"", {}},
      {"Level 7", {T("Level 7")}},
      {"1250 <sprite=0>", {T("1250 "), I(0)}},
      {"<sprite=0> 30", {I(0), T(" 30")}},
      {"BUY <sprite=0>250", {T("BUY "), I(0), T("250")}},
      {"<sprite=6> Boost Active!", {I(6), T(" Boost Active!")}},
      {"<sprite=2> Get It Now!", {I(2), T(" Get It Now!")}},
      {"<sprite=0><sprite=6>", {I(0), I(6)}},
      {"<SPRITE=3>", {I(3)}},
      {"<sprite=12>", {I(12)}},
      {"two\nlines", {T("two"), Br(), T("lines")}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseMarkup(c.text), c.runs) << c.text;
}

TEST(TextMarkup, MalformedTagsStayAsWritten) {
  const char* cases[] = {
      "<sprite=x>",  "<sprite=>",      "<sprite=3", "<sprite =3>", "<sprite=-1>", "<sprite=1.5>",
      "<sprite= 2>", "<sprite=99999>", "<sprit=1>", "<",           "a < b > c",   "<<sprite=x>",
  };
  for (const char* text : cases) EXPECT_EQ(ParseMarkup(text), std::vector<TextRun>{T(text)}) << text;
}

TEST(TextMarkup, AMalformedTagNextToAGoodOneKeepsBoth) {
  EXPECT_EQ(ParseMarkup("<sprite=x><sprite=0>5"), (std::vector<TextRun>{T("<sprite=x>"), I(0), T("5")}));
  // The first bracket starts no tag, so parsing has to try again at the very next character.
  EXPECT_EQ(ParseMarkup("<<sprite=0>"), (std::vector<TextRun>{T("<"), I(0)}));
}

TEST(TextMarkup, PlainTextDropsIconsAndBreaks) {
  // The space before the icon survives and the break leaves nothing in its place, hence one space.
  EXPECT_EQ(PlainText(ParseMarkup("SELECTED <sprite=6>\nok")), "SELECTED ok");
}

TEST(TextMarkup, LabelsReparseWhenTheirTextChanges) {
  TextBlock block;
  block.Set("0 <sprite=0>");
  EXPECT_EQ(block.Runs(), (std::vector<TextRun>{T("0 "), I(0)}));
  block.Set("SELECT");
  EXPECT_EQ(block.Runs(), std::vector<TextRun>{T("SELECT")});
  block.Set("");
  EXPECT_TRUE(block.Runs().empty());
}

}  // namespace
}  // namespace platform
