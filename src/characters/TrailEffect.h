#pragma once
// Trail effects: the ribbons of light that follow the player's character (content/trails.json).
//
// A TrailEffect samples where its object has been and draws one or more ribbons through the samples, each
// narrowing towards its tail and fading out after its lifetime, so a character standing still leaves no
// trail. The ribbons are flat, horizontal, in world space.
#include "platform/runtime/Component.h"
#include "platform/runtime/Engine.h"

#include <deque>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Content;
class DynamicMeshRenderable;
class JsonCursor;
}  // namespace platform

namespace emberfrost {

struct RibbonLook {
  glm::vec4 colour{1.0f};
  float width = 0.4f;     // [m] > 0, at the head
  float lifetime = 0.5f;  // [s] > 0, how long a point of the ribbon stays
  float height = 0.0f;    // [m] above the trail's object (below when negative: the holder is 0.5 m up)
  bool additive = false;  // glows over what is behind
};

struct TrailLook {
  int id = -1;
  std::string name;
  std::vector<RibbonLook> ribbons;  // not empty, drawn in this order
};

class TrailEffect : public platform::Component {
 public:
  static constexpr float kSampleSpacing = 0.12f;  // [m] between kept samples
  static constexpr float kStillDistance = 1e-3f;  // [m] a move below this is standing still
  static constexpr size_t kMaxSamples = 128;

  std::vector<RibbonLook> ribbons;
  std::vector<platform::DynamicMeshRenderable*> meshes;  // one per ribbon, on this object

  size_t SampleCount() const { return samples_.size(); }

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Sample {
    glm::vec3 position;
    double time;
  };
  void Rebuild(size_t ribbon, double now);

  std::deque<Sample> samples_;
};

// Reads {"trails": [...]}: IDs are the positions 0, 1, 2, ...; every trail has at least one ribbon.
std::vector<TrailLook> ReadTrailLooks(const platform::JsonCursor& root);
inline constexpr std::string_view kTrailsFile = "trails.json";
std::vector<TrailLook> LoadTrailLooks(platform::Content& content);

// The template of one trail effect object.
platform::ObjectTemplate MakeTrailTemplate(const TrailLook& look);

}  // namespace emberfrost
