#include "platform/render/ModelPictures.h"

#include "platform/render/Meshes.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiRenderer.h"
#include "platform/runtime/Log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace platform {

namespace {

// The corners of what the picture shows, in its own space: each part's unit box and each ribbon's points
// widened by their half-width.
std::vector<glm::vec3> Extent(const ModelPicture& picture) {
  std::vector<glm::vec3> points;
  for (const PicturePart& part : picture.parts)
    for (int c = 0; c < 8; ++c) {
      const glm::vec4 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f, 1.0f);
      points.push_back(glm::vec3(part.model * corner));
    }
  for (const PictureRibbon& ribbon : picture.ribbons)
    for (const PictureRibbon::Point& p : ribbon.points) {
      const float h = p.width * 0.5f;
      for (const glm::vec3 d : {glm::vec3(h, 0, h), glm::vec3(-h, 0, -h), glm::vec3(h, 0, -h), glm::vec3(-h, 0, h)})
        points.push_back(p.position + d);
    }
  return points;
}

// Straight alpha from what blending over a transparent clear leaves (colour already weighted by alpha).
void Unpremultiply(Image& image) {
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const unsigned a = image.rgba[i + 3];
    if (a == 0) {
      image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 0;
      continue;
    }
    if (a == 255) continue;
    for (int k = 0; k < 3; ++k)
      image.rgba[i + k] = static_cast<std::uint8_t>(std::min(255u, (image.rgba[i + k] * 255u + a / 2u) / a));
  }
}

}  // namespace

int PictureSide(float pixelSize) {
  int side = PictureRenderer::kMinSize;
  while (side < PictureRenderer::kMaxSize && static_cast<float>(side) < pixelSize) side *= 2;
  return side;
}

PictureRenderer::PictureRenderer(Renderer3D& renderer) : renderer_(renderer) {}

PictureRenderer::~PictureRenderer() {
  if (target_ != kWindowTarget) renderer_.DestroyTarget(target_);
}

Image PictureRenderer::Render(const ModelPicture& picture, int size) {
  size = std::clamp(size, kMinSize, kMaxSize);
  if (target_ != kWindowTarget && renderer_.TargetSize(target_) != glm::ivec2(size)) {
    renderer_.DestroyTarget(target_);
    target_ = kWindowTarget;
  }
  if (target_ == kWindowTarget) target_ = renderer_.CreateTarget(glm::ivec2(size));
  if (target_ == kWindowTarget) return Image{};

  // The eye looks at the middle of the model from the picture's direction; an orthographic view fitted to
  // the model's extent seen from there, so every picture fills its square the same way.
  const std::vector<glm::vec3> points = Extent(picture);
  glm::vec3 low(0.0f), high(0.0f);
  if (!points.empty()) {
    low = high = points.front();
    for (const glm::vec3& p : points) {
      low = glm::min(low, p);
      high = glm::max(high, p);
    }
  }
  const glm::vec3 middle = (low + high) * 0.5f;
  const float radius = std::max(0.05f, glm::length(high - low) * 0.5f);
  const float yaw = glm::radians(picture.yaw);
  const float pitch = glm::radians(std::clamp(picture.pitch, -89.0f, 89.0f));
  const glm::vec3 towardsEye(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
  const glm::vec3 eye = middle + towardsEye * radius * 4.0f;
  // Looking straight down, "up" on the picture is the model's front.
  const glm::vec3 up =
      std::abs(picture.pitch) > 80.0f ? glm::vec3(-std::sin(yaw), 0.0f, -std::cos(yaw)) : glm::vec3(0, 1, 0);
  // The world is left-handed (+X right, +Z forward): mirror the right-handed look-at on x, as the game's cameras do.
  const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) * glm::lookAt(eye, middle, up);
  glm::vec3 viewLow(std::numeric_limits<float>::max()), viewHigh(std::numeric_limits<float>::lowest());
  for (const glm::vec3& p : points) {
    const glm::vec3 v(view * glm::vec4(p, 1.0f));
    viewLow = glm::min(viewLow, v);
    viewHigh = glm::max(viewHigh, v);
  }
  if (points.empty()) viewLow = viewHigh = glm::vec3(0.0f, 0.0f, -radius * 4.0f);
  const float margin = std::clamp(picture.margin, 0.0f, 0.4f);
  const float half =
      std::max(0.05f, std::max(viewHigh.x - viewLow.x, viewHigh.y - viewLow.y) * 0.5f) / (1.0f - 2.0f * margin);
  const glm::vec2 centre((viewLow.x + viewHigh.x) * 0.5f, (viewLow.y + viewHigh.y) * 0.5f);
  const float nearPlane = std::max(0.01f, -viewHigh.z - radius);
  const float farPlane = -viewLow.z + radius;
  const glm::mat4 projection =
      glm::ortho(centre.x - half, centre.x + half, centre.y - half, centre.y + half, nearPlane, farPlane);

  const SkySettings sky = renderer_.Sky();
  SkySettings none = sky;
  none.enabled = false;
  renderer_.SetSky(none);
  renderer_.BeginFrame(target_, glm::vec4(0.0f));
  renderer_.SetCamera(view, projection, eye);
  for (const PicturePart& part : picture.parts) {
    DrawItem item;
    item.mesh = renderer_.Builtin(ToMeshShape(part.shape));
    item.model = part.model;
    item.colour = part.colour;
    item.emissive = part.emissive;
    item.unlit = part.unlit;
    item.additive = part.additive;
    item.glowRadius = part.glowRadius;
    item.glowColour = part.glowColour;
    renderer_.Submit(item);
  }
  std::vector<MeshId> ribbons;
  for (const PictureRibbon& ribbon : picture.ribbons) {
    std::vector<RibbonPoint> strip;
    strip.reserve(ribbon.points.size());
    for (const PictureRibbon::Point& p : ribbon.points) strip.push_back({p.position, p.width, p.colour});
    const MeshData mesh = MakeRibbon(strip, glm::vec3(0.0f, 1.0f, 0.0f));
    if (mesh.indices.empty()) continue;
    DrawItem item;
    item.mesh = renderer_.CreateMesh(mesh);
    ribbons.push_back(item.mesh);
    item.unlit = true;
    item.additive = ribbon.additive;
    item.doubleSided = true;
    // Vertex colours carry the colour and its fade; an alpha under the renderer's opaque limit keeps the
    // strip in the blended pass.
    item.colour = glm::vec4(1.0f, 1.0f, 1.0f, 0.99f);
    renderer_.Submit(item);
  }
  if (picture.groundShadow > 0.0f)
    renderer_.SubmitShadowBlob(glm::vec3(middle.x, 0.0f, middle.z), picture.groundShadow);
  renderer_.EndFrame();
  renderer_.SetSky(sky);
  for (MeshId mesh : ribbons) renderer_.DestroyMesh(mesh);
  Image image = renderer_.ReadTarget(target_);
  Unpremultiply(image);
  return image;
}

PictureTextures::PictureTextures(Renderer3D& renderer, UiRenderer& ui) : pictures_(renderer), ui_(ui) {}

PictureTextures::~PictureTextures() {
  for (auto& [key, texture] : textures_) ui_.DestroyTexture(texture);
}

std::uintptr_t PictureTextures::Texture(const ModelPicture& picture, float pixelSize) {
  const auto key = std::make_pair(picture.key, PictureSide(pixelSize));
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  const Image image = pictures_.Render(picture, key.second);
  std::uintptr_t texture = 0;
  if (image.IsEmpty()) {
    LogError("ui: the picture \"" + picture.key + "\" could not be drawn; it shows as its shape");
  } else {
    texture = ui_.CreateTexture(image);
    ++drawn_;
  }
  textures_.emplace(key, texture);
  return texture;
}

}  // namespace platform
