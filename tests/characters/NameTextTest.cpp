/*
 * Checks the name label of a fire character built from the content's template: its text and
 * material, and its height relative to the help bubble. Freezing shows the bubble and the label
 * moves above it on a later drawn frame, so the tests run frames between changing the state and
 * reading the position. Without drawing the label keeps its place until drawing resumes.
 */
#include "characters/NameText.h"

#include "../world/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace emberfrost {
namespace {

using testing::WorldFixture;

// The real fire character from content: its name label and its help bubble.
class NameText : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can use these pointers
  // unchecked.
  void SetUp() override {
    fire = world.engine.Instantiate(tpl.Build()).GetComponent<FireChar>();
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(fire->nameText, nullptr);
    ASSERT_NE(fire->helpBubble, nullptr);
  }
  platform::Transform& Label() { return fire->nameText->GetTransform(); }

  WorldFixture world;
  // Built from world, so it must stay declared after it.
  const CharacterTemplate tpl = world.FireTemplate();
  FireChar* fire = nullptr;
};

TEST_F(NameText, ThePlayersLabelReadsYouWithTheOutlineMaterialOthersKeepTheirOwn) {
  auto* text = fire->nameText->Object().GetComponent<platform::WorldText>();
  ASSERT_NE(text, nullptr);
  // Remembered before SetName(true) replaces it, to show that SetName(false) brings back the very
  // same material.
  const platform::MaterialRef own = text->material;
  const glm::vec4 colour = text->colour;
  fire->nameText->SetName(true);
  EXPECT_EQ(text->GetText(), "YOU");
  ASSERT_NE(text->material, nullptr);
  EXPECT_EQ(text->material, fire->nameText->outlineMaterial);
  EXPECT_EQ(text->material->look, platform::MaterialLook::Outline);
  EXPECT_EQ(text->colour, colour) << "the material gives the look, not a tint of the text";
  fire->nameText->SetName(false);
  EXPECT_NE(text->GetText(), "YOU");
  EXPECT_EQ(text->material, own);
}

TEST_F(NameText, AFrozenCharactersNameStandsAboveItsHelpBubbleAndComesBackOnThaw) {
  platform::Transform& label = Label();
  float bubbleTop = 0.0f;
  // A part's top is its centre plus half its height: centre 1.0 and height 0.5 give 1.25. The
  // highest part decides.
  for (const PartSpec& part : tpl.bubble) bubbleTop = std::max(bubbleTop, part.offset.y + part.size.y * 0.5f);
  const float bubbleTopY = fire->helpBubble->GetTransform().Position().y + bubbleTop;

  world.Frames(2);
  EXPECT_NEAR(label.LocalPosition().y, tpl.nameOffset.y, 1e-5f) << "no bubble: where content puts it";
  // Makes sure the lift is needed; were the label already above the bubble, the later check would
  // pass without any movement.
  ASSERT_LT(label.Position().y, bubbleTopY) << "the content's label would sit across the bubble";

  fire->Freeze();
  world.Frames(2);
  ASSERT_TRUE(fire->helpBubble->ActiveSelf());
  EXPECT_GE(label.Position().y, bubbleTopY + 0.25f) << "the name clears the bubble";
  EXPECT_NEAR(label.Position().x, fire->helpBubble->GetTransform().Position().x, 1e-5f) << "still over the character";

  fire->UnFreeze();
  world.Frames(2);
  EXPECT_NEAR(label.LocalPosition().y, tpl.nameOffset.y, 1e-5f);
}

// Headless nothing is drawn, so the label is not placed; the first frame drawn places it.
TEST_F(NameText, ALabelIsPlacedAgainOnTheFirstFrameDrawn) {
  platform::Transform& label = Label();
  world.Frames(2);
  const float rest = label.LocalPosition().y;
  world.engine.SetDrawing(false);
  fire->Freeze();
  world.Frames(2);
  // Frozen with the bubble up, yet still at the rest height, as no frame has been drawn since.
  EXPECT_NEAR(label.LocalPosition().y, rest, 1e-5f);
  world.engine.SetDrawing(true);
  world.Frames(1);
  EXPECT_GT(label.LocalPosition().y, rest + 0.2f) << "lifted over the help bubble";
}

}  // namespace
}  // namespace emberfrost
