#pragma once
// Dear ImGui on the game window: the SDL2 and OpenGL3 backends, Noto Sans in two weights baked at the
// sizes the interface uses (Latin-1, a few punctuation marks and arrows, and the glyphs the string tables use), and a reference canvas (1080 x 1920 portrait) scaled to the window. The UI layer
// draws into the foreground or background draw list between BeginFrame and EndFrame.

#include "platform/ui/GameViewport.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct ImDrawList;
struct ImFont;

namespace platform {

class Window;
struct Image;

class UiError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FontWeight { Regular, Bold };

struct UiConfig {
  std::string regularFontPath = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
  std::string boldFontPath = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
  std::vector<char32_t> glyphs;               // baked besides Latin-1: the string tables' own (StringTable::Glyphs)
  glm::vec2 referenceSize{1080.0f, 1920.0f};  // [ref px] canvas the layouts are made for
  std::vector<float> fontSizes{24, 32, 40, 48, 64, 80, 112};  // [ref px] sizes baked for each weight
};

class UiRenderer {
 public:
  // Throws UiError naming the missing font file and the package that provides it. Destroy before the window.
  UiRenderer(Window& window, UiConfig config = {});
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Where the game's picture sits in the window (window pixels); by default the whole window. Everything
  // drawn between BeginFrame and EndFrame is in the picture's own pixels and is clipped to it.
  void SetViewport(const GameViewport& viewport);

  // Frame: BeginFrame after the scene is drawn, then draw, then EndFrame before Window::Present.
  void BeginFrame();
  void EndFrame();

  // Drawing targets, valid between BeginFrame and EndFrame.
  ImDrawList* ForegroundDrawList() const;
  ImDrawList* BackgroundDrawList() const;

  // Canvas: picture pixels per reference pixel (the smaller of both axes' ratios), and the picture's size in
  // reference pixels (at least the reference size on one axis). Draw lists work in picture pixels.
  float CanvasScale() const;
  glm::vec2 CanvasSize() const;
  glm::vec2 ToWindow(const glm::vec2& canvasPoint) const { return canvasPoint * CanvasScale(); }

  // Fonts: the baked font closest to pixelSize (window pixels), never smaller unless none is bigger.
  ImFont* Font(FontWeight weight, float pixelSize) const;
  float BakedSize(FontWeight weight, float pixelSize) const;  // [px] size of the font Font() picks
  glm::vec2 MeasureText(FontWeight weight, float pixelSize, std::string_view text) const;
  // The characters of `text` the baked fonts cannot draw (they would show as '?'), each once, in order.
  std::u32string MissingGlyphs(std::string_view text) const;
  void DrawText(ImDrawList* list, FontWeight weight, float pixelSize, const glm::vec2& topLeft, const glm::vec4& colour,
                std::string_view text) const;

  // Pictures: textures made from images (0 with a log line when the image is empty), and drawing any texture
  // handle, including Renderer3D::TargetTexture, into a rectangle tinted by colour.
  std::uintptr_t CreateTexture(const Image& image);
  void DestroyTexture(std::uintptr_t texture);
  void DrawImage(ImDrawList* list, std::uintptr_t texture, const glm::vec2& min, const glm::vec2& max,
                 const glm::vec4& tint = glm::vec4(1.0f), const glm::vec2& uvMin = glm::vec2(0.0f),
                 const glm::vec2& uvMax = glm::vec2(1.0f)) const;

  void FillRoundedRect(ImDrawList* list, const glm::vec2& min, const glm::vec2& max, const glm::vec4& colour,
                       float rounding) const;

  // True while an ImGui window (debug tools) holds the pointer or the keyboard.
  bool WantsPointer() const;
  bool WantsKeyboard() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The inline icon set used by "<sprite=N>" markup.
enum class Icon : int {
  Coin = 0,
  Lock = 1,
  Video = 2,
  Star = 3,
  Snowflake = 4,
  Flame = 5,
  Check = 6,
  Crown = 7,
  Clock = 8
};
inline constexpr int kIconCount = 9;

// Draws icon `index` centred on `centre` (window pixels) fitting a size x size square. An unknown index
// draws nothing, logs once per index and returns false.
bool DrawIcon(ImDrawList* list, int index, const glm::vec2& centre, float size, float alpha = 1.0f);

}  // namespace platform
