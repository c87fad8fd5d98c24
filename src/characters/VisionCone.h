#pragma once
// VisionCone: the ground display of a Frostgaze's view sector, a fan of rays clipped by obstacles
// (platform BuildSectorFan), redrawn every refresh_rate seconds. It follows the sensor's eye and the
// king's heading and destroys itself when its sensor is gone. With show_two_levels the near fan
// reaches vision_near_range and a "FarCone" child shows the band out to vision_range.
#include "platform/indicators/SectorFan.h"
#include "platform/physics/LayerMask.h"
#include "platform/runtime/Component.h"

#include <glm/vec4.hpp>

#include <memory>

namespace platform {
class DynamicMeshRenderable;
}

namespace emberfrost {

class Frostgaze;

class VisionCone : public platform::Component {
 public:
  Frostgaze* target = nullptr;
  float vision_angle = 30.0f;      // [deg]
  float vision_range = 5.0f;       // [m]
  float vision_near_range = 3.0f;  // [m]
  platform::LayerMask obstacle_mask = platform::LayerMask::Everything();
  bool show_two_levels = false;
  glm::vec4 cone_material{0.55f, 0.85f, 1.0f, 0.35f};      // colour of the fan
  glm::vec4 cone_far_material{0.55f, 0.85f, 1.0f, 0.18f};  // colour of the far band
  int sort_order = 1;
  int precision = 60;          // > 0
  float refresh_rate = 0.0f;   // [s] >= 0
  float groundHeight = 0.05f;  // [m] the fan is drawn just above the floor

  platform::DynamicMeshRenderable* Renderer() const { return renderer_; }
  platform::DynamicMeshRenderable* FarRenderer() const { return farRenderer_; }
  const platform::SectorFan& Fan() const { return fan_; }

  // Called by the sensor when it creates the display.
  void Follow(Frostgaze& sensor, float angle, float range, float nearRange);
  void Rebuild();

 protected:
  void Awake() override;
  void Update() override;

 private:
  platform::DynamicMeshRenderable* renderer_ = nullptr;
  platform::DynamicMeshRenderable* farRenderer_ = nullptr;
  std::weak_ptr<const void> targetLife_;
  platform::SectorFan fan_;
  float timer = 0.0f;
  bool following_ = false;
};

}  // namespace emberfrost
