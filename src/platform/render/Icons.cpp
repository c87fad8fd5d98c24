// The inline icon set, drawn from primitives so it scales to any text size without textures.
#include "platform/render/UiRenderer.h"
#include "platform/runtime/Log.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include <fmt/format.h>

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Painter {
  ImDrawList* list;
  ImVec2 c;
  float s;  // icon size in pixels
  float alpha;

  ImVec2 P(float x, float y) const { return {c.x + x * s, c.y + y * s}; }  // x, y in icon units, centre = 0
  ImU32 Col(int r, int g, int b, float a = 1.0f) const {
    return IM_COL32(r, g, b, static_cast<int>(std::lround(255.0f * a * std::clamp(alpha, 0.0f, 1.0f))));
  }

  // Concave shapes are filled without the anti-aliased fringe (it would show the seams between the pieces),
  // then an anti-aliased outline covers the hard edge.
  template <typename F>
  void WithoutFillAntiAliasing(F&& draw) const {
    const ImDrawListFlags saved = list->Flags;
    list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    draw();
    list->Flags = saved;
  }
};

void Coin(const Painter& p) {
  p.list->AddCircleFilled(p.P(0, 0.02f), 0.46f * p.s, p.Col(176, 110, 12), 0);  // edge, shown below
  p.list->AddCircleFilled(p.P(0, 0), 0.46f * p.s, p.Col(236, 166, 28), 0);
  p.list->AddCircleFilled(p.P(0, 0), 0.37f * p.s, p.Col(255, 204, 58), 0);
  p.list->AddCircle(p.P(0, 0), 0.30f * p.s, p.Col(255, 230, 140), 0, 0.05f * p.s);
  // Embossed mark and a highlight on the upper left.
  p.list->AddRectFilled(p.P(-0.05f, -0.17f), p.P(0.05f, 0.17f), p.Col(214, 138, 20), 0.04f * p.s);
  p.list->AddCircleFilled(p.P(-0.2f, -0.2f), 0.07f * p.s, p.Col(255, 250, 220, 0.8f), 0);
}

void Lock(const Painter& p) {
  // Shackle: a half circle with two legs into the body.
  p.list->PathArcTo(p.P(0, -0.12f), 0.22f * p.s, kPi, 2.0f * kPi, 0);
  p.list->PathLineTo(p.P(0.22f, 0.05f));
  p.list->PathStroke(p.Col(170, 182, 200), 0, 0.1f * p.s);
  p.list->PathLineTo(p.P(-0.22f, 0.05f));
  p.list->PathLineTo(p.P(-0.22f, -0.12f));
  p.list->PathStroke(p.Col(170, 182, 200), 0, 0.1f * p.s);
  p.list->AddRectFilled(p.P(-0.38f, -0.02f), p.P(0.38f, 0.47f), p.Col(72, 84, 110), 0.09f * p.s);
  p.list->AddRectFilled(p.P(-0.33f, 0.02f), p.P(0.33f, 0.42f), p.Col(98, 112, 142), 0.07f * p.s);
  // Keyhole.
  p.list->AddCircleFilled(p.P(0, 0.17f), 0.07f * p.s, p.Col(34, 40, 56), 0);
  p.list->AddTriangleFilled(p.P(-0.05f, 0.31f), p.P(0, 0.18f), p.P(0.05f, 0.31f), p.Col(34, 40, 56));
}

void Video(const Painter& p) {
  p.list->AddRectFilled(p.P(-0.47f, -0.33f), p.P(0.47f, 0.33f), p.Col(150, 40, 70), 0.12f * p.s);
  p.list->AddRectFilled(p.P(-0.42f, -0.28f), p.P(0.42f, 0.28f), p.Col(226, 70, 96), 0.09f * p.s);
  // Play triangle, clockwise on screen.
  p.list->AddTriangleFilled(p.P(-0.11f, -0.17f), p.P(0.2f, 0.0f), p.P(-0.11f, 0.17f), p.Col(255, 255, 255));
}

void Star(const Painter& p) {
  std::array<ImVec2, 10> points{};
  for (int i = 0; i < 10; ++i) {
    // The outline's mitred tips reach about 0.06 beyond the points, so the points stay inside 0.43.
    const float radius = (i % 2 == 0) ? 0.43f : 0.19f;
    const float angle = -kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
    points[static_cast<std::size_t>(i)] = p.P(radius * std::cos(angle), radius * std::sin(angle) + 0.03f);
  }
  p.WithoutFillAntiAliasing([&] {
    std::array<ImVec2, 5> inner{};
    for (int i = 0; i < 5; ++i) inner[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(2 * i + 1)];
    p.list->AddConvexPolyFilled(inner.data(), 5, p.Col(255, 200, 40));
    for (int i = 0; i < 5; ++i) {
      p.list->AddTriangleFilled(points[static_cast<std::size_t>((2 * i + 9) % 10)],
                                points[static_cast<std::size_t>(2 * i)], points[static_cast<std::size_t>(2 * i + 1)],
                                p.Col(255, 200, 40));
    }
  });
  p.list->AddPolyline(points.data(), 10, p.Col(214, 128, 16), ImDrawFlags_Closed, 0.035f * p.s);
  p.list->AddCircleFilled(p.P(-0.08f, -0.06f), 0.06f * p.s, p.Col(255, 246, 200, 0.85f), 0);
}

void Snowflake(const Painter& p) {
  // Dark under-stroke first so the pale flake reads on light and dark panels alike.
  for (int pass = 0; pass < 2; ++pass) {
    const ImU32 colour = pass == 0 ? p.Col(36, 98, 168) : p.Col(190, 236, 255);
    const float width = (pass == 0 ? 0.15f : 0.075f) * p.s;
    for (int arm = 0; arm < 6; ++arm) {
      const float a = static_cast<float>(arm) * kPi / 3.0f - kPi / 2.0f;
      const ImVec2 dir{std::cos(a), std::sin(a)};
      p.list->AddLine(p.P(0, 0), p.P(dir.x * 0.44f, dir.y * 0.44f), colour, width);
      for (float side : {-1.0f, 1.0f}) {
        const float b = a + side * kPi / 4.0f;
        const ImVec2 base{dir.x * 0.26f, dir.y * 0.26f};
        p.list->AddLine(p.P(base.x, base.y), p.P(base.x + std::cos(b) * 0.15f, base.y + std::sin(b) * 0.15f), colour,
                        width);
      }
    }
    p.list->AddNgonFilled(p.P(0, 0), (pass == 0 ? 0.12f : 0.08f) * p.s, colour, 6);
  }
}

// A drop with its tip up: x = sin t * sin(t/2), y = cos t traced clockwise on screen.
void Drop(const Painter& p, float cx, float cy, float width, float height, ImU32 colour) {
  constexpr int kPoints = 32;
  for (int i = 0; i < kPoints; ++i) {
    const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(kPoints);
    p.list->PathLineTo(p.P(cx + width * std::sin(t) * std::sin(t / 2.0f), cy - height * std::cos(t)));
  }
  p.list->PathFillConvex(colour);
}

void Flame(const Painter& p) {
  Drop(p, 0.0f, 0.02f, 0.55f, 0.47f, p.Col(214, 52, 22));
  Drop(p, 0.0f, 0.05f, 0.47f, 0.42f, p.Col(255, 108, 26));
  Drop(p, 0.0f, 0.16f, 0.3f, 0.3f, p.Col(255, 196, 58));
  Drop(p, 0.0f, 0.26f, 0.14f, 0.17f, p.Col(255, 246, 196));
}

void Check(const Painter& p) {
  p.list->AddCircleFilled(p.P(0, 0), 0.47f * p.s, p.Col(34, 140, 74), 0);
  p.list->AddCircleFilled(p.P(0, 0), 0.41f * p.s, p.Col(62, 196, 106), 0);
  const std::array<ImVec2, 3> tick{p.P(-0.22f, 0.01f), p.P(-0.06f, 0.17f), p.P(0.24f, -0.15f)};
  p.list->AddPolyline(tick.data(), 3, p.Col(255, 255, 255), 0, 0.11f * p.s);
}

// The ice king's crown: an icy band with three points, a jewel on the middle one.
void Crown(const Painter& p) {
  const std::array<ImVec2, 7> outline{p.P(-0.44f, 0.3f), p.P(-0.44f, -0.22f), p.P(-0.2f, 0.02f), p.P(0.0f, -0.4f),
                                      p.P(0.2f, 0.02f),  p.P(0.44f, -0.22f),  p.P(0.44f, 0.3f)};
  p.WithoutFillAntiAliasing([&] {
    p.list->AddRectFilled(p.P(-0.44f, 0.0f), p.P(0.44f, 0.3f), p.Col(150, 214, 255));
    p.list->AddTriangleFilled(outline[0], outline[1], outline[2], p.Col(150, 214, 255));
    p.list->AddTriangleFilled(p.P(-0.44f, 0.02f), outline[1], outline[2], p.Col(150, 214, 255));
    p.list->AddTriangleFilled(p.P(-0.22f, 0.02f), outline[3], p.P(0.22f, 0.02f), p.Col(150, 214, 255));
    p.list->AddTriangleFilled(outline[4], outline[5], p.P(0.44f, 0.02f), p.Col(150, 214, 255));
  });
  p.list->AddPolyline(outline.data(), 7, p.Col(24, 70, 140), ImDrawFlags_Closed, 0.06f * p.s);
  p.list->AddRectFilled(p.P(-0.44f, 0.2f), p.P(0.44f, 0.34f), p.Col(24, 70, 140), 0.03f * p.s);
  for (float x : {-0.44f, 0.0f, 0.44f})
    p.list->AddCircleFilled(p.P(x, x == 0.0f ? -0.4f : -0.22f), 0.07f * p.s, p.Col(255, 255, 255), 0);
  p.list->AddCircleFilled(p.P(0.0f, 0.1f), 0.08f * p.s, p.Col(70, 150, 240), 0);
}

// A clock face, its minute hand straight up: the time is over.
void Clock(const Painter& p) {
  p.list->AddCircleFilled(p.P(0, 0), 0.46f * p.s, p.Col(58, 70, 96), 0);
  p.list->AddCircleFilled(p.P(0, 0), 0.38f * p.s, p.Col(246, 248, 255), 0);
  for (int h = 0; h < 12; ++h) {
    const float a = static_cast<float>(h) * kPi / 6.0f;
    const float inner = h % 3 == 0 ? 0.26f : 0.31f;
    p.list->AddLine(p.P(std::sin(a) * inner, -std::cos(a) * inner), p.P(std::sin(a) * 0.35f, -std::cos(a) * 0.35f),
                    p.Col(58, 70, 96), 0.04f * p.s);
  }
  p.list->AddLine(p.P(0, 0), p.P(0, -0.28f), p.Col(30, 36, 52), 0.07f * p.s);     // minutes at 12
  p.list->AddLine(p.P(0, 0), p.P(0.17f, 0.05f), p.Col(30, 36, 52), 0.08f * p.s);  // hours
  p.list->AddCircleFilled(p.P(0, 0), 0.05f * p.s, p.Col(220, 60, 50), 0);
}

}  // namespace

bool DrawIcon(ImDrawList* list, int index, const glm::vec2& centre, float size, float alpha) {
  if (!list || size <= 0.0f) return false;
  const Painter p{list, ImVec2(centre.x, centre.y), size, alpha};
  switch (static_cast<Icon>(index)) {
    case Icon::Coin: Coin(p); return true;
    case Icon::Lock: Lock(p); return true;
    case Icon::Video: Video(p); return true;
    case Icon::Star: Star(p); return true;
    case Icon::Snowflake: Snowflake(p); return true;
    case Icon::Flame: Flame(p); return true;
    case Icon::Check: Check(p); return true;
    case Icon::Crown: Crown(p); return true;
    case Icon::Clock: Clock(p); return true;
  }
  // Reported once per index: texts are drawn every frame.
  static std::set<int> reported;
  if (reported.insert(index).second) {
    LogError(fmt::format("ui: no icon with index {} (the icon set has 0..{})", index, kIconCount - 1));
  }
  return false;
}

}  // namespace platform
