#pragma once
// A picture drawn from a 3D model (shop tiles, offers): the model's parts in its own space and ribbons,
// seen from a fixed direction and framed to fit a square. It is only a description; the window host's
// renderer draws it into a texture the first time an image shows it, and headless runs never draw it.
#include "platform/scene/Renderable.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace platform {

// One unit shape (see Renderable) placed by `model` in the picture's space.
struct PicturePart {
  Shape shape = Shape::Box;
  glm::mat4 model{1.0f};
  glm::vec4 colour{1.0f};
  glm::vec3 emissive{0.0f};
  bool unlit = false;
  bool additive = false;
  float glowRadius = 0.0f;  // [m] >= 0
  glm::vec4 glowColour{1.0f, 0.6f, 0.2f, 0.8f};
};

// A flat strip through points, seen from above (trails).
struct PictureRibbon {
  struct Point {
    glm::vec3 position{0.0f};
    float width = 0.3f;  // [m] > 0
    glm::vec4 colour{1.0f};
  };
  std::vector<Point> points;
  bool additive = false;
};

struct ModelPicture {
  std::string key;  // names the picture: pictures with the same key are the same picture (drawn once)
  std::vector<PicturePart> parts;
  std::vector<PictureRibbon> ribbons;
  float yaw = 0.0f;           // [deg] of the eye about the vertical axis; 0 looks at the model's front (+Z)
  float pitch = 15.0f;        // [deg] of the eye above the horizon, (-90, 90)
  float groundShadow = 0.0f;  // [m] >= 0; radius of a soft shadow on the ground (y = 0) under the model
  float margin = 0.06f;       // share of the picture's side left free round the model, [0, 0.4]

  bool IsEmpty() const { return parts.empty() && ribbons.empty(); }
};

}  // namespace platform
