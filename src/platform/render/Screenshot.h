#pragma once
// Framebuffer read-back and PNG files. Capture reads the frame drawn so far in the current GL context,
// so call it after drawing and before Window::Present.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// 8-bit RGBA pixels, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  glm::u8vec4 At(int x, int y) const;  // x, y inside the image
};

Image ReadBoundFramebuffer(const glm::ivec2& size);         // the bound read framebuffer, top row first
Image CaptureFramebuffer();                                 // empty when no GL context is current
bool SavePng(const Image& image, const std::string& path);  // logs the reason on failure
std::optional<Image> LoadPng(const std::string& path);      // logs the reason on failure
bool SaveScreenshot(const std::string& path);               // CaptureFramebuffer + SavePng

}  // namespace platform
