// The catalogue's pictures drawn from the game's own models and looks, in a real window (X display or SDL's
// offscreen driver, the same renderer the game and the gallery draw them with).
#include "characters/CharacterTemplate.h"
#include "cosmetics/CosmeticContent.h"
#include "cosmetics/CosmeticItem.h"
#include "platform/content/Content.h"
#include "platform/render/ModelPictures.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace emberfrost {
namespace {

// Holds the content, the cosmetics and a renderer for each test. cosmetics_ is read from content_
// and so must be declared after it; the renderer is made in SetUp because the base class has to be
// set up first.
class CosmeticPicturesTest : public platform::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // A skip in the base set-up ends only that function, so it has to be tested for here too,
    // before the renderer is made.
    if (IsSkipped()) return;
    renderer_ = std::make_unique<platform::Renderer3D>();
    // Skin pictures are drawn on this body; without one SkinPicture falls back to a plain disc.
    cosmetics_.pictures.body = LoadCharacterTemplate(content_, kFireCharTemplateFile).model;
  }

  // Drawn at the size a shop tile shows it; the pixels' hash and the share of the square the model covers.
  struct Drawn {
    size_t hash = 0;
    double covered = 0.0;
  };
  Drawn Draw(const platform::Sprite& sprite, const std::string& png) {
    EXPECT_TRUE(sprite.IsModel()) << sprite.name;
    // The expectation above does not stop the function, and sprite.model is dereferenced below.
    if (!sprite.IsModel()) return {};
    platform::PictureRenderer pictures(*renderer_);
    const platform::Image image = pictures.Render(*sprite.model, 128);
    EXPECT_TRUE(platform::SavePng(image, ShotPath(png)));
    Drawn out;
    out.hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(image.rgba.data()), image.rgba.size()));
    int covered = 0;
    // Pixels are four bytes with alpha last, so the walk starts at 3 and counts each pixel that is
    // not fully transparent. At 128 x 128, 4096 such pixels out of 16384 give a share of 0.25.
    for (size_t i = 3; i < image.rgba.size(); i += 4) covered += image.rgba[i] > 0 ? 1 : 0;
    out.covered = static_cast<double>(covered) / (image.width * image.height);
    EXPECT_EQ(image.At(0, 0).w, 0) << sprite.name << ": the corner shows the tile behind";
    return out;
  }

  platform::Content content_{EMBERFROST_SOURCE_DIR "/content"};
  CosmeticContent cosmetics_ = LoadCosmeticContent(content_);
  std::unique_ptr<platform::Renderer3D> renderer_;
};

TEST_F(CosmeticPicturesTest, EverySkinAndTrailHasAPictureOfItsOwn) {
  if (IsSkipped()) return;
  std::map<size_t, std::string> seen;  // hash -> entry
  auto check = [&](const std::string& name, const Drawn& drawn, double minCover) {
    EXPECT_GT(drawn.covered, minCover) << name << " fills too little of its picture";
    EXPECT_LT(drawn.covered, 0.9) << name << " has no clear background";
    // emplace keeps an entry that is already there, so on a repeated hash `it` leads to the
    // earlier picture's name for the message.
    const auto [it, fresh] = seen.emplace(drawn.hash, name);
    EXPECT_TRUE(fresh) << name << " looks the same as " << it->second;
  };
  for (const SkinItemData& skin : cosmetics_.shop.skinItems)
    check(skin.sprite, Draw(SkinPicture(skin, &cosmetics_), skin.sprite + ".png"), 0.15);
  ASSERT_TRUE(std::any_of(cosmetics_.shop.skinItems.begin(), cosmetics_.shop.skinItems.end(),
                          [](const SkinItemData& s) { return s.ID == -1; }))
      << "the default look is among the pictures compared";
  for (const TrailItemData& trail : cosmetics_.shop.trailItems)
    check(trail.sprite, Draw(TrailPicture(trail, &cosmetics_), trail.sprite + ".png"), 0.05);
}

TEST_F(CosmeticPicturesTest, PicturesAreMadeOncePerRunAndNeedABody) {
  if (IsSkipped()) return;
  const SkinItemData& skin = cosmetics_.shop.skinItems.front();
  // Both calls return the same model pointer: the picture is kept and reused.
  EXPECT_EQ(SkinPicture(skin, &cosmetics_).model, SkinPicture(skin, &cosmetics_).model);
  // A fresh load has no pictures.body; SetUp fills it in for cosmetics_ alone.
  CosmeticContent bodiless = LoadCosmeticContent(content_);
  const platform::Sprite fallback = SkinPicture(skin, &bodiless);
  EXPECT_FALSE(fallback.IsModel());
  EXPECT_EQ(fallback.shape, platform::SpriteShape::Circle) << "without a body the tile keeps its disc";
}

}  // namespace
}  // namespace emberfrost
