#pragma once
// Model pictures (platform/scene/ModelPicture.h) drawn off-screen by the scene renderer.
//
// PictureRenderer draws one picture into a square off-screen target and reads it back: straight
// (not premultiplied) alpha, transparent where the model is not, top row first. PictureTextures keeps the
// interface's textures of them, drawn the first time a picture is shown at a size and kept by key.
// Both need the GL context of a Window to be current.
#include "platform/render/Renderer3D.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/ModelPicture.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace platform {

class UiRenderer;

class PictureRenderer {
 public:
  static constexpr int kMinSize = 32;  // [px] sides of the pictures it draws
  static constexpr int kMaxSize = 1024;

  explicit PictureRenderer(Renderer3D& renderer);
  ~PictureRenderer();
  PictureRenderer(const PictureRenderer&) = delete;
  PictureRenderer& operator=(const PictureRenderer&) = delete;

  // `size` is clamped to [kMinSize, kMaxSize]. An empty picture is all transparent; empty only when no
  // off-screen target can be made. The renderer's sky is left out of the picture and kept for the frames.
  Image Render(const ModelPicture& picture, int size);

 private:
  Renderer3D& renderer_;
  TargetId target_ = kWindowTarget;
};

// The side a picture shown `pixelSize` wide is drawn at: the next power of two, within the renderer's limits.
int PictureSide(float pixelSize);

class PictureTextures {
 public:
  PictureTextures(Renderer3D& renderer, UiRenderer& ui);
  ~PictureTextures();
  PictureTextures(const PictureTextures&) = delete;
  PictureTextures& operator=(const PictureTextures&) = delete;

  // The texture of `picture` shown `pixelSize` wide (0 when it cannot be drawn; that is not retried).
  std::uintptr_t Texture(const ModelPicture& picture, float pixelSize);
  int DrawnCount() const { return drawn_; }  // pictures drawn so far (each key and side once)

 private:
  PictureRenderer pictures_;
  UiRenderer& ui_;
  std::map<std::pair<std::string, int>, std::uintptr_t> textures_;
  int drawn_ = 0;
};

}  // namespace platform
