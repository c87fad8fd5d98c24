#include <gtest/gtest.h>

#include "characters/TrailEffect.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Renderable.h"

namespace emberfrost {
namespace {

constexpr double kFrame = 1.0 / 60.0;

TEST(TrailEffectTest, RibbonFollowsTheObjectAndFadesWhenItStops) {
  platform::Engine engine;
  TrailLook look;
  look.id = 0;
  look.name = "Test";
  look.ribbons = {RibbonLook{.colour = glm::vec4(1), .width = 0.5f, .lifetime = 0.5f}};
  platform::GameObject& trail = engine.Instantiate(MakeTrailTemplate(look));
  const auto* mesh = trail.GetComponent<platform::DynamicMeshRenderable>();
  ASSERT_NE(mesh, nullptr);

  // Half a second at 5 m/s along +X.
  for (int i = 0; i < 30; ++i) {
    trail.GetTransform().Translate({5.0f * static_cast<float>(kFrame), 0, 0});
    engine.Frame(kFrame);
  }
  ASSERT_GE(mesh->Vertices().size(), 8u);
  EXPECT_EQ(mesh->Triangles().size(), (mesh->Vertices().size() / 2 - 1) * 6);
  // The head is full width, across the direction of travel.
  const auto& v = mesh->Vertices();
  const glm::vec3 left = v[v.size() - 2];
  const glm::vec3 right = v[v.size() - 1];
  EXPECT_NEAR(std::abs(left.z - right.z), 0.5f, 0.02f);
  EXPECT_NEAR(left.x, right.x, 1e-4f);
  // Every sample lies behind the object, never beyond the lifetime's distance.
  for (const glm::vec3& p : v) EXPECT_GE(p.x, trail.GetTransform().Position().x - 2.5f - 0.2f);

  // Standing still, the tail ages out: after the lifetime nothing is left to draw.
  for (int i = 0; i < 40; ++i) engine.Frame(kFrame);
  EXPECT_TRUE(mesh->Triangles().empty());
  EXPECT_EQ(trail.GetComponent<TrailEffect>()->SampleCount(), 1u);
}

TEST(TrailEffectTest, ShownAgainItStartsAfresh) {
  platform::Engine engine;
  TrailLook look;
  look.name = "Test";
  look.ribbons = {RibbonLook{}};
  platform::GameObject& trail = engine.Instantiate(MakeTrailTemplate(look));
  for (int i = 0; i < 10; ++i) {
    trail.GetTransform().Translate({0.2f, 0, 0});
    engine.Frame(kFrame);
  }
  EXPECT_GT(trail.GetComponent<TrailEffect>()->SampleCount(), 2u);
  trail.SetActive(false);
  trail.GetTransform().Translate({30.0f, 0, 0});
  trail.SetActive(true);
  EXPECT_EQ(trail.GetComponent<TrailEffect>()->SampleCount(), 0u);
}

}  // namespace
}  // namespace emberfrost
