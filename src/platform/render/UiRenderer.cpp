#include "platform/render/UiRenderer.h"

#include "platform/render/GlApi.h"
#include "platform/runtime/Log.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "platform/text/Utf8.h"
#include "platform/ui/UiLayout.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

namespace platform {

namespace {

// Latin-1 plus the punctuation and arrows the interface draws (… – — • ← →); names and numbers need no more.
constexpr ImWchar kBaseRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2193};

// The baked ranges: the base ones and `glyphs` (code points past the 16-bit range ImGui keeps are left
// out), merged, as ImGui wants them: pairs of first and last, ended by 0.
std::vector<ImWchar> GlyphRanges(const std::vector<char32_t>& glyphs) {
  std::vector<std::pair<char32_t, char32_t>> ranges;
  for (size_t i = 0; i + 1 < std::size(kBaseRanges); i += 2) ranges.emplace_back(kBaseRanges[i], kBaseRanges[i + 1]);
  for (char32_t c : glyphs)
    if (c >= 0x20 && c <= 0xFFFF) ranges.emplace_back(c, c);
  std::sort(ranges.begin(), ranges.end());
  std::vector<ImWchar> out;
  for (const auto& [first, last] : ranges) {
    if (!out.empty() && first <= static_cast<char32_t>(out.back()) + 1) {
      out.back() = static_cast<ImWchar>(std::max<char32_t>(out.back(), last));
      continue;
    }
    out.push_back(static_cast<ImWchar>(first));
    out.push_back(static_cast<ImWchar>(last));
  }
  out.push_back(0);
  return out;
}

std::vector<char> ReadFont(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw UiError("ui: font file \"" + path + "\" not found (install the Debian package fonts-noto-core)");
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // TrueType starts with version 1.0 or "true", OpenType with "OTTO"; anything else would trip the rasteriser.
  const auto tag = bytes.size() >= 4 ? std::string(bytes.data(), 4) : std::string();
  if (tag != std::string("\0\1\0\0", 4) && tag != "true" && tag != "OTTO") {
    throw UiError("ui: font file \"" + path + "\" is not a TrueType font");
  }
  return bytes;
}

}  // namespace

struct UiRenderer::State {
  explicit State(Window& w) : window(w) {}
  Window& window;
  UiConfig config;
  ImGuiContext* context = nullptr;
  std::vector<char> regularData;
  std::vector<char> boldData;
  std::vector<ImWchar> glyphRanges;  // kept while the atlas may be rebuilt
  std::vector<ImFont*> regular;      // one per config.fontSizes entry
  std::vector<ImFont*> bold;
  float bakedScale = 0.0f;
  bool deviceReady = false;
  bool inFrame = false;
  bool backendsReady = false;

  GameViewport viewport;  // size 0: the whole window

  glm::vec2 PictureSize() const { return viewport.size.x > 0.0f ? viewport.size : glm::vec2(window.WindowSize()); }

  float Scale() const {
    const glm::vec2 size = PictureSize();
    return ComputeCanvasScaling(size, config.referenceSize).scale;  // as the game's canvases scale
  }

  void BuildFonts(float scale) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    regular.clear();
    bold.clear();
    for (const float refSize : config.fontSizes) {
      const float pixels = std::max(6.0f, std::round(refSize * scale));
      ImFontConfig font;
      font.FontDataOwnedByAtlas = false;
      // Large glyphs gain nothing from horizontal oversampling and would crowd the atlas.
      font.OversampleH = pixels < 28.0f ? 2 : 1;
      font.OversampleV = 1;
      regular.push_back(io.Fonts->AddFontFromMemoryTTF(regularData.data(), static_cast<int>(regularData.size()), pixels,
                                                       &font, glyphRanges.data()));
      bold.push_back(io.Fonts->AddFontFromMemoryTTF(boldData.data(), static_cast<int>(boldData.size()), pixels, &font,
                                                    glyphRanges.data()));
    }
    if (!io.Fonts->Build()) throw UiError("ui: the font atlas could not be built");
    // Debug windows use the regular face at about 40 reference pixels.
    io.FontDefault = regular[std::min<std::size_t>(2, regular.size() - 1)];
    bakedScale = scale;
  }
};

UiRenderer::UiRenderer(Window& window, UiConfig config) : state_(std::make_unique<State>(window)) {
  State& s = *state_;
  if (config.fontSizes.empty()) throw UiError("ui: fontSizes must list at least one size");
  if (config.referenceSize.x <= 0.0f || config.referenceSize.y <= 0.0f) throw UiError("ui: referenceSize must be > 0");
  std::sort(config.fontSizes.begin(), config.fontSizes.end());
  s.config = std::move(config);
  s.regularData = ReadFont(s.config.regularFontPath);
  s.boldData = ReadFont(s.config.boldFontPath);
  s.glyphRanges = GlyphRanges(s.config.glyphs);

  IMGUI_CHECKVERSION();
  s.context = ImGui::CreateContext();
  ImGui::SetCurrentContext(s.context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
#ifdef __EMSCRIPTEN__
  // A page played by touch has no pointer shape to change, and setting SDL's cursor runs page script
  // every frame.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
#endif
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 8.0f;
  style.FrameRounding = 5.0f;
  style.GrabRounding = 5.0f;

  s.BuildFonts(s.Scale());
  if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.NativeWindow()), window.NativeContext()) ||
      !ImGui_ImplOpenGL3_Init(gl::kImGuiGlslVersion)) {
    ImGui::DestroyContext(s.context);
    throw UiError("ui: the ImGui SDL2/OpenGL3 backends could not start");
  }
  s.backendsReady = true;
  ImGuiContext* context = s.context;
  window.SetNativeEventHook([context](const void* event) {
    ImGui::SetCurrentContext(context);
    ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event));
  });
}

UiRenderer::~UiRenderer() {
  State& s = *state_;
  s.window.SetNativeEventHook(nullptr);
  ImGui::SetCurrentContext(s.context);
  if (s.inFrame) ImGui::EndFrame();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(s.context);
}

void UiRenderer::BeginFrame() {
  State& s = *state_;
  ImGui::SetCurrentContext(s.context);
  if (s.inFrame) {
    LogWarn("ui: BeginFrame called twice without EndFrame");
    ImGui::EndFrame();
  }
  // Re-bake the fonts when the window changed size enough for scaled glyphs to look soft or blocky.
  const float scale = s.Scale();
  if (std::abs(scale / s.bakedScale - 1.0f) > 0.08f) {
    s.BuildFonts(scale);
    if (s.deviceReady) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
  }
  ImGui_ImplOpenGL3_NewFrame();
  s.deviceReady = true;
  ImGui_ImplSDL2_NewFrame();
  // ImGui's display is the picture: its size, and the mouse in its pixels.
  ImGuiIO& io = ImGui::GetIO();
  const glm::vec2 picture = s.PictureSize();
  io.DisplaySize = ImVec2(picture.x, picture.y);
  if (ImGui::IsMousePosValid(&io.MousePos)) {
    io.MousePos.x -= s.viewport.origin.x;
    io.MousePos.y -= s.viewport.origin.y;
  }
  ImGui::NewFrame();
  s.inFrame = true;
}

void UiRenderer::EndFrame() {
  State& s = *state_;
  if (!s.inFrame) {
    LogError("ui: EndFrame without BeginFrame");
    return;
  }
  ImGui::SetCurrentContext(s.context);
  ImGui::Render();
  const glm::ivec2 drawable = s.window.DrawableSize();
  glViewport(0, 0, drawable.x, drawable.y);
  // The picture's pixels are laid onto the whole window shifted by its origin; the lists' clip rectangles
  // (the picture's by default) keep everything inside it.
  ImDrawData* data = ImGui::GetDrawData();
  const glm::vec2 windowSize = s.window.WindowSize();
  data->DisplayPos = ImVec2(-s.viewport.origin.x, -s.viewport.origin.y);
  data->DisplaySize = ImVec2(windowSize.x, windowSize.y);
  ImGui_ImplOpenGL3_RenderDrawData(data);
  s.inFrame = false;
}

ImDrawList* UiRenderer::ForegroundDrawList() const {
  ImGui::SetCurrentContext(state_->context);
  return state_->inFrame ? ImGui::GetForegroundDrawList() : nullptr;
}

ImDrawList* UiRenderer::BackgroundDrawList() const {
  ImGui::SetCurrentContext(state_->context);
  return state_->inFrame ? ImGui::GetBackgroundDrawList() : nullptr;
}

// Call it between frames: BeginFrame uses the viewport for size and mouse, EndFrame for the shift,
// and both need the same one.
void UiRenderer::SetViewport(const GameViewport& viewport) { state_->viewport = viewport; }

float UiRenderer::CanvasScale() const { return state_->Scale(); }

// A 540 x 1200 picture at scale 0.5 is 1080 x 2400 reference pixels: one axis matches the
// reference, the other has room to spare.
glm::vec2 UiRenderer::CanvasSize() const { return state_->PictureSize() / state_->Scale(); }

ImFont* UiRenderer::Font(FontWeight weight, float pixelSize) const {
  const auto& fonts = weight == FontWeight::Bold ? state_->bold : state_->regular;
  for (ImFont* font : fonts) {
    if (font->FontSize >= pixelSize - 0.5f) return font;
  }
  return fonts.back();
}

float UiRenderer::BakedSize(FontWeight weight, float pixelSize) const { return Font(weight, pixelSize)->FontSize; }

glm::vec2 UiRenderer::MeasureText(FontWeight weight, float pixelSize, std::string_view text) const {
  const ImVec2 size =
      Font(weight, pixelSize)->CalcTextSizeA(pixelSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  return {size.x, size.y};
}

std::u32string UiRenderer::MissingGlyphs(std::string_view text) const {
  std::u32string missing;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = DecodeUtf8(text, i);
    if (c == '\n' || missing.find(c) != std::u32string::npos) continue;
    const bool drawn = c <= 0xFFFF && state_->regular.front()->FindGlyphNoFallback(static_cast<ImWchar>(c)) &&
                       state_->bold.front()->FindGlyphNoFallback(static_cast<ImWchar>(c));
    if (!drawn) missing += c;
  }
  return missing;
}

void UiRenderer::DrawText(ImDrawList* list, FontWeight weight, float pixelSize, const glm::vec2& topLeft,
                          const glm::vec4& colour, std::string_view text) const {
  if (!list) return;
  list->AddText(Font(weight, pixelSize), pixelSize, ImVec2(topLeft.x, topLeft.y),
                ImGui::ColorConvertFloat4ToU32(ImVec4(colour.x, colour.y, colour.z, colour.w)), text.data(),
                text.data() + text.size());
}

std::uintptr_t UiRenderer::CreateTexture(const Image& image) {
  if (image.IsEmpty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    LogError("ui: CreateTexture needs a non-empty RGBA image");
    return 0;
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

void UiRenderer::DestroyTexture(std::uintptr_t texture) {
  if (texture == 0) return;
  const auto name = static_cast<GLuint>(texture);
  glDeleteTextures(1, &name);
}

void UiRenderer::DrawImage(ImDrawList* list, std::uintptr_t texture, const glm::vec2& min, const glm::vec2& max,
                           const glm::vec4& tint, const glm::vec2& uvMin, const glm::vec2& uvMax) const {
  if (!list || texture == 0) return;
  list->AddImage(reinterpret_cast<ImTextureID>(texture), ImVec2(min.x, min.y), ImVec2(max.x, max.y),
                 ImVec2(uvMin.x, uvMin.y), ImVec2(uvMax.x, uvMax.y),
                 ImGui::ColorConvertFloat4ToU32(ImVec4(tint.x, tint.y, tint.z, tint.w)));
}

void UiRenderer::FillRoundedRect(ImDrawList* list, const glm::vec2& min, const glm::vec2& max, const glm::vec4& colour,
                                 float rounding) const {
  if (!list) return;
  list->AddRectFilled(ImVec2(min.x, min.y), ImVec2(max.x, max.y),
                      ImGui::ColorConvertFloat4ToU32(ImVec4(colour.x, colour.y, colour.z, colour.w)), rounding);
}

bool UiRenderer::WantsPointer() const {
  ImGui::SetCurrentContext(state_->context);
  return ImGui::GetIO().WantCaptureMouse;
}

bool UiRenderer::WantsKeyboard() const {
  ImGui::SetCurrentContext(state_->context);
  return ImGui::GetIO().WantCaptureKeyboard;
}

}  // namespace platform
