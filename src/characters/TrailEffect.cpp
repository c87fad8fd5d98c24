/*
 * Records the recent path of an object and rebuilds flat ribbon meshes along it every frame.
 * LateUpdate adds or moves the newest sample, drops old ones, and then lets Rebuild turn the
 * shared samples into one mesh per ribbon, each cut to its own lifetime. The reading functions
 * check the trail looks, and MakeTrailTemplate sets up an object whose ribbons and meshes lists
 * match by index, which the per-frame update relies on.
 */
#include "characters/TrailEffect.h"

#include "platform/content/Content.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Transform.h"
#include "platform/scene/Renderable.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>

namespace emberfrost {

namespace {

std::optional<std::string> CheckColour(const glm::vec4& c) {
  for (int i = 0; i < 4; ++i)
    if (c[i] < 0.0f || c[i] > 1.0f) return "expected colour channels in [0, 1]";
  return std::nullopt;
}

RibbonLook ReadRibbon(const platform::JsonCursor& entry) {
  entry.ExpectOnly({"colour", "width", "lifetime", "height", "additive"});
  RibbonLook ribbon;
  ribbon.colour = entry.Get<glm::vec4>("colour", CheckColour);
  ribbon.width = entry.Get<float>("width", platform::InRange(0.01, 5.0));
  ribbon.lifetime = entry.Get<float>("lifetime", platform::InRange(0.05, 5.0));
  ribbon.height = entry.GetOr("height", ribbon.height, platform::InRange(-2.0, 2.0));
  ribbon.additive = entry.GetOr("additive", ribbon.additive);
  return ribbon;
}

}  // namespace

void TrailEffect::OnEnable() {
  // A trail shown again starts where its object is now, not where it was hidden.
  samples_.clear();
}

void TrailEffect::LateUpdate() {
  const double now = GetEngine().GetTime().time;
  const glm::vec3 here = GetTransform().Position();
  // The last sample is the live head; it becomes a kept sample once it is far enough from the one before.
  // A lone sample that has not moved is only refreshed, so a character standing still draws nothing.
  const size_t n = samples_.size();
  // Distance is measured from the last kept sample, not from the moving head. Moving 0.05 m per
  // frame from 0 gives samples 0; then 0, 0.05; then 0, 0.10; then 0, 0.10, 0.15, as 0.15 is the
  // first position at least 0.12 from 0.
  const bool grow = n == 0 || (n == 1 && glm::distance(samples_[0].position, here) > kStillDistance) ||
                    (n >= 2 && glm::distance(samples_[n - 2].position, here) >= kSampleSpacing);
  if (grow)
    samples_.push_back({here, now});
  else
    samples_.back() = {here, now};

  float longest = 0.0f;
  // The samples are shared, so they must last as long as the longest-lived ribbon needs them;
  // Rebuild skips those too old for a shorter one.
  for (const RibbonLook& ribbon : ribbons) longest = std::max(longest, ribbon.lifetime);
  // The size check keeps the head even if there are no ribbons and longest is 0. The cap of 128
  // can shorten a fast object's trail before its lifetime is over.
  while (samples_.size() > kMaxSamples || (samples_.size() > 1 && now - samples_.front().time > longest))
    samples_.pop_front();

  for (size_t i = 0; i < ribbons.size() && i < meshes.size(); ++i) Rebuild(i, now);
}

void TrailEffect::Rebuild(size_t index, double now) {
  const RibbonLook& ribbon = ribbons[index];
  platform::DynamicMeshRenderable& mesh = *meshes[index];
  // The samples young enough for this ribbon, newest last.
  size_t first = 0;
  while (first < samples_.size() && now - samples_[first].time > ribbon.lifetime) ++first;
  // Samples are stored in time order, so everything from first onwards is young enough. Fewer than
  // two cannot form a strip, and the empty lists passed to SetGeometry then clear what was drawn
  // before.
  const size_t count = samples_.size() - first;

  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> triangles;
  if (count >= 2) {
    vertices.reserve(count * 2);
    triangles.reserve((count - 1) * 6);
    for (size_t k = 0; k < count; ++k) {
      const size_t i = first + k;
      // The direction at a point runs from its older to its newer neighbour, which smooths
      // corners. At either end the point stands in for the missing neighbour.
      const glm::vec3 behind = samples_[i == first ? i : i - 1].position;
      const glm::vec3 ahead = samples_[i + 1 == samples_.size() ? i : i + 1].position;
      glm::vec3 along = ahead - behind;
      along.y = 0.0f;
      const float length = glm::length(along);
      // The horizontal direction turned by 90 degrees and normalised: (0, 0, 2) gives (-1, 0, 0).
      // Purely vertical movement leaves no horizontal direction, so a fixed axis avoids dividing
      // by zero.
      const glm::vec3 side = length > 1e-5f ? glm::vec3(-along.z, 0.0f, along.x) / length : glm::vec3(1, 0, 0);
      // Full width at the head, narrowing to nothing as the point reaches the end of its life.
      const float age = static_cast<float>(now - samples_[i].time);
      // For a width of 0.4 and a lifetime of 0.5 s, a point 0.25 s old gets half = 0.1, so the
      // ribbon is 0.2 m wide there.
      const float half = 0.5f * ribbon.width * std::clamp(1.0f - age / ribbon.lifetime, 0.0f, 1.0f);
      const glm::vec3 centre = samples_[i].position + glm::vec3(0.0f, ribbon.height, 0.0f);
      vertices.push_back(centre - side * half);
      vertices.push_back(centre + side * half);
      if (k > 0) {
        // Each sample adds two vertices, so a is the first vertex of the previous pair. For k = 1
        // the quad becomes triangles 0, 1, 2 and 1, 3, 2, both wound the same way.
        const auto a = static_cast<uint32_t>(2 * (k - 1));
        triangles.insert(triangles.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
      }
    }
  }
  mesh.SetGeometry(std::move(vertices), std::move(triangles));
}

std::vector<TrailLook> ReadTrailLooks(const platform::JsonCursor& root) {
  root.ExpectOnly({"trails"});
  const platform::JsonCursor list = root["trails"];
  if (list.Size() == 0) list.Fail("expected at least one trail");
  std::vector<TrailLook> looks;
  for (size_t i = 0; i < list.Size(); ++i) {
    const platform::JsonCursor entry = list.At(i);
    entry.ExpectOnly({"id", "name", "ribbons"});
    TrailLook look;
    look.id = entry.Get<int>("id");
    // Comparing with the index rules out gaps, duplicates and reordering in one test, so an ID can
    // be used directly as an index into the result.
    if (look.id != static_cast<int>(i))
      entry["id"].Fail("a trail's ID is its position in the list: expected " + std::to_string(i) + ", found " +
                       std::to_string(look.id));
    look.name = entry.Get<std::string>("name", platform::NotEmpty);
    const platform::JsonCursor ribbons = entry["ribbons"];
    if (ribbons.Size() == 0) ribbons.Fail("expected at least one ribbon");
    for (const platform::JsonCursor& ribbon : ribbons.Elements()) look.ribbons.push_back(ReadRibbon(ribbon));
    looks.push_back(std::move(look));
  }
  return looks;
}

std::vector<TrailLook> LoadTrailLooks(platform::Content& content) { return ReadTrailLooks(content.Load(kTrailsFile)); }

platform::ObjectTemplate MakeTrailTemplate(const TrailLook& look) {
  // The look is captured by value, so the template stays usable after the list it came from is
  // gone.
  return [look](platform::GameObject& root) {
    root.SetName("Trail " + look.name);
    auto& effect = root.AddComponent<TrailEffect>();
    effect.ribbons = look.ribbons;
    for (const RibbonLook& ribbon : look.ribbons) {
      auto& mesh = root.AddComponent<platform::DynamicMeshRenderable>();
      mesh.colour = ribbon.colour;
      mesh.additive = ribbon.additive;
      mesh.unlit = true;
      // Appended in ribbon order, because LateUpdate pairs meshes[i] with ribbons[i]. Colour and
      // blending are copied once here, while width, lifetime and height are read again at each
      // rebuild.
      effect.meshes.push_back(&mesh);
    }
  };
}

}  // namespace emberfrost
