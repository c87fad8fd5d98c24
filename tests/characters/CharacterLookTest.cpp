// The character's look: the ice block grows in on the freeze and melts away after the thaw; the run
// cycle moves the feet and bounces the model only while the engine draws.
#include "characters/CharacterLook.h"
#include "platform/anim/Animator.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/scene/Renderable.h"

#include <gtest/gtest.h>

namespace emberfrost {
namespace {

// The members are references initialised in the order they are declared, so the engine must come
// first and each parent before its children.
struct LookRig {
  platform::Engine engine;
  platform::GameObject& root = engine.CreateObject("FireChar");
  platform::GameObject& model = engine.CreateObject("Model", &root.GetTransform());
  platform::GameObject& block = engine.CreateObject("IceBlock", &model.GetTransform());
  platform::Animator& animator = model.AddComponent<platform::Animator>();
  platform::Renderable& foot = engine.CreateObject("FootL", &model.GetTransform()).AddComponent<platform::Renderable>();
  CharacterLook& look = root.AddComponent<CharacterLook>();

  // The block starts hidden, so a visible block in a test is the look's doing. The foot's offset
  // is its rest position, from which the swing is measured.
  explicit LookRig(bool drawing) {
    engine.SetDrawing(drawing);
    block.SetActive(false);
    foot.offset = {-0.17f, 0.06f, 0.05f};
    look.animator = &animator;
    look.model = &model;
    look.iceBlock = &block;
  }
  void Seconds(float seconds) {
    // Adding 0.5 rounds to the nearest frame. Without it a product just under a whole number would
    // lose a frame: 1/60 s could come to 0.9999 and run none.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) engine.Frame(1.0 / 60.0);
  }
};

TEST(CharacterLookTest, TheIceBlockStaysWhileFrozenAndMeltsAwayShortlyAfterTheThaw) {
  for (const bool drawing : {true, false}) {
    LookRig rig(drawing);
    rig.animator.SetBool("Frozen", true);
    rig.Seconds(0.05f);
    EXPECT_TRUE(rig.block.ActiveSelf()) << "drawing " << drawing;
    rig.Seconds(1.0f);
    EXPECT_TRUE(rig.block.ActiveSelf());
    if (drawing) {
      EXPECT_FLOAT_EQ(rig.block.GetTransform().LocalScale().y, 1.0f) << "grown in";
    }
    rig.animator.SetBool("Frozen", false);
    // Half the melting time leaves the block visible; the full time added below makes 1.5 times
    // kThawSeconds, well past the end.
    rig.Seconds(CharacterLook::kThawSeconds * 0.5f);
    EXPECT_TRUE(rig.block.ActiveSelf()) << "melting, drawing " << drawing;
    if (drawing) {
      EXPECT_LT(rig.block.GetTransform().LocalScale().y, 0.9f) << "it sinks as it melts";
    }
    rig.Seconds(CharacterLook::kThawSeconds);
    EXPECT_FALSE(rig.block.ActiveSelf()) << "gone, drawing " << drawing;
  }
}

TEST(CharacterLookTest, RunningSwingsTheFeetAndBouncesTheModelOnlyWhileDrawing) {
  for (const bool drawing : {true, false}) {
    LookRig rig(drawing);
    rig.animator.SetFloat("Speed", 5.0f);
    float swing = 0.0f, bounce = 0.0f;
    for (int i = 0; i < 60; ++i) {
      rig.Seconds(1.0f / 60.0f);
      // The largest distance from the rest value 0.05 over 60 frames is kept, so the test doesn't
      // depend on where in the cycle a frame falls.
      swing = std::max(swing, std::abs(rig.foot.offset.z - 0.05f));
      bounce = std::max(bounce, rig.model.GetTransform().LocalPosition().y);
    }
    if (drawing) {
      EXPECT_GT(swing, 0.1f);
      EXPECT_GT(bounce, 0.04f);
    } else {
      // Exact zero is expected here: without drawing the foot and the model must not be touched at
      // all.
      EXPECT_EQ(swing, 0.0f);
      EXPECT_EQ(bounce, 0.0f);
    }
  }
}

TEST(CharacterLookTest, LightingACandleKeepsTheBodyUpright) {
  LookRig rig(true);
  rig.animator.SetBool("CandleLighting", true);
  rig.Seconds(0.5f);
  // Only tilt about x and z is limited; the turn about y is left open.
  const glm::vec3 euler = rig.model.GetTransform().LocalEulerAngles();
  EXPECT_NEAR(euler.x, 0.0f, 0.5f);
  EXPECT_NEAR(euler.z, 0.0f, 0.5f);
}

}  // namespace
}  // namespace emberfrost
