#pragma once
// Looks from content: a list of Renderable parts, each a child object built from a unit shape.
//   {"name": "Body", "shape": "capsule", "size": [0.8, 1.1, 0.8], "offset": [0, 0.55, 0],
//    "rotation": [0, 0, 0], "colour": [1, 0.5, 0.2, 1], "emissive": [0.3, 0.1, 0],
//    "shadow": 0.45, "glow": 0.6, "glowColour": [1, 0.6, 0.2, 0.8], "unlit": false, "additive": false}
// Only "shape" is required.
#include "platform/scene/Renderable.h"

#include <string>
#include <vector>

namespace platform {
class GameObject;
class JsonCursor;
}  // namespace platform

namespace emberfrost {

struct PartSpec {
  std::string name = "Part";
  platform::Shape shape = platform::Shape::Box;
  glm::vec3 size{1.0f};
  glm::vec3 offset{0.0f};
  glm::vec3 rotation{0.0f};  // [deg]
  glm::vec4 colour{1.0f};
  glm::vec3 emissive{0.0f};
  float shadow = 0.0f;  // [m] >= 0, blob radius (0: none)
  float glow = 0.0f;    // [m] >= 0
  glm::vec4 glowColour{1.0f, 0.6f, 0.2f, 0.8f};
  bool unlit = false;
  bool additive = false;
};

PartSpec ReadPart(const platform::JsonCursor& json);
std::vector<PartSpec> ReadParts(const platform::JsonCursor& json);  // an array of parts

// One child object of `parent` carrying the part's Renderable (at its offset, local to the child).
platform::Renderable& AddPart(platform::GameObject& parent, const PartSpec& part);
// A child object named `groupName` holding every part; returns the group object.
platform::GameObject& AddParts(platform::GameObject& parent, const std::string& groupName,
                               const std::vector<PartSpec>& parts, std::vector<platform::Renderable*>* added = nullptr);

}  // namespace emberfrost
