#include "platform/render/Screenshot.h"

#include "platform/render/GlApi.h"
#include "platform/runtime/Log.h"

#include <SDL.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace platform {

glm::u8vec4 Image::At(int x, int y) const {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image ReadBoundFramebuffer(const glm::ivec2& size) {
  Image image;
  if (size.x <= 0 || size.y <= 0) return image;
  image.width = size.x;
  image.height = size.y;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> flipped(rowBytes * static_cast<std::size_t>(image.height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  // GL rows start at the bottom; images start at the top.
  image.rgba.resize(flipped.size());
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * rowBytes,
                flipped.data() + static_cast<std::size_t>(image.height - 1 - y) * rowBytes, rowBytes);
  }
  return image;
}

Image CaptureFramebuffer() {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!window || !SDL_GL_GetCurrentContext()) {
    LogError("screenshot: no OpenGL context is current");
    return Image{};
  }
  glm::ivec2 size(0);
  SDL_GL_GetDrawableSize(window, &size.x, &size.y);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  Image image = ReadBoundFramebuffer(size);
  // The back buffer's alpha is whatever blending left there; a screenshot is opaque.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

bool SavePng(const Image& image, const std::string& path) {
  if (image.IsEmpty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    LogError(fmt::format("screenshot: nothing to write to \"{}\" (empty image)", path));
    return false;
  }
  if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0) {
    LogError(fmt::format("screenshot: could not write \"{}\" (check that the folder exists and is writable)", path));
    return false;
  }
  return true;
}

std::optional<Image> LoadPng(const std::string& path) {
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!pixels) {
    LogError(fmt::format("image: could not read \"{}\": {}", path,
                         stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
    return std::nullopt;
  }
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return image;
}

bool SaveScreenshot(const std::string& path) {
  const Image image = CaptureFramebuffer();
  return !image.IsEmpty() && SavePng(image, path);
}

}  // namespace platform
