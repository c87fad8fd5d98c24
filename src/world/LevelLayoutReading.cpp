// Reading a layout from its JSON (see LevelLayout.h): every field checked for its own sake; what the
// fields must say together is CheckLayout's (LevelLayoutChecks.cpp).
#include "world/LevelLayout.h"

#include "platform/content/Content.h"
#include "world/LevelLayoutDetail.h"

#include <optional>
#include <string>
#include <vector>

namespace emberfrost {

using layout_detail::Describe;

namespace {

LayoutPoint ReadPoint(const platform::JsonCursor& c) { return {c.As<glm::vec2>(), c.Path()}; }

std::vector<LayoutPoint> ReadPoints(const platform::JsonCursor& json, std::string_view key, bool required) {
  std::vector<LayoutPoint> out;
  std::optional<platform::JsonCursor> list = json.Find(key);
  if (!list) {
    if (required) json[key];  // fails with "missing field"
    return out;
  }
  for (const platform::JsonCursor& e : list->Elements()) out.push_back(ReadPoint(e));
  return out;
}

LayoutBox ReadBox(const platform::JsonCursor& c, bool flat) {
  c.ExpectOnly({"position", "size", "rotation", "look"});
  LayoutBox b;
  b.path = c.Path();
  b.position = c.Get<glm::vec2>("position");
  if (flat) {
    const glm::vec2 s = c.Get<glm::vec2>("size");
    if (s.x <= 0.0f || s.y <= 0.0f) c["size"].Fail("expected both sizes > 0");
    b.size = {s.x, 0.05f, s.y};
  } else {
    b.size = c.Get<glm::vec3>("size");
    if (b.size.x <= 0.0f || b.size.y <= 0.0f || b.size.z <= 0.0f) c["size"].Fail("expected every size > 0");
  }
  b.rotation = c.GetOr<float>("rotation", 0.0f);
  b.look = c.GetOr<std::string>("look", flat ? "ice" : "rock",
                                platform::OneOf({"rock", "wall", "crate", "hedge", "ice", "pillar"}));
  return b;
}

}  // namespace

bool LevelLayout::Inside(glm::vec2 p, float margin) const {
  return std::fabs(p.x) < width * 0.5f - margin && std::fabs(p.y) < depth * 0.5f - margin;
}

LevelLayout ReadLevelLayout(const platform::JsonCursor& json) {
  json.ExpectOnly({"name", "bonus", "arena", "candles", "fireSpawners", "iceSpawners", "player", "coins", "iceFields",
                   "trails", "obstacles", "decoration", "tutorialKing", "candleFocus"});
  for (const LayoutLimit& limit : kLayoutLimits)
    if (const std::optional<platform::JsonCursor> list = json.Find(limit.key); list && list->Size() > limit.most)
      list->Fail("a level may have at most " + std::to_string(limit.most) + " " + limit.what + ", found " +
                 std::to_string(list->Size()));
  LevelLayout l;
  l.file = json.File();
  l.name = json.Get<std::string>("name", platform::NotEmpty);
  l.bonus = json.GetOr<bool>("bonus", false);
  l.candleFocus = json.GetOr<int>("candleFocus", l.candleFocus, platform::InRange(0, 100));
  const platform::JsonCursor arena = json["arena"];
  arena.ExpectOnly({"width", "depth", "wallHeight"});
  l.width = arena.Get<float>("width", platform::InRange(6.0, 60.0));
  l.depth = arena.Get<float>("depth", platform::InRange(6.0, 60.0));
  l.wallHeight = arena.GetOr<float>("wallHeight", l.wallHeight, platform::InRange(0.3, 5.0));
  l.candles = ReadPoints(json, "candles", false);
  l.fireSpawners = ReadPoints(json, "fireSpawners", false);
  l.iceSpawners = ReadPoints(json, "iceSpawners", false);
  l.player = ReadPoint(json["player"]);
  l.coins = ReadPoints(json, "coins", false);
  l.trails = ReadPoints(json, "trails", false);
  if (auto f = json.Find("iceFields"))
    for (const platform::JsonCursor& e : f->Elements()) l.iceFields.push_back(ReadBox(e, true));
  if (auto f = json.Find("obstacles"))
    for (const platform::JsonCursor& e : f->Elements()) l.obstacles.push_back(ReadBox(e, false));
  if (auto f = json.Find("decoration")) {
    for (const platform::JsonCursor& e : f->Elements()) {
      e.ExpectOnly({"kind", "position", "scale"});
      l.decoration.push_back({e.Get<std::string>("kind", platform::OneOf({"grass", "flower", "pebble", "mushroom"})),
                              e.Get<glm::vec2>("position"), e.GetOr<float>("scale", 1.0f, platform::Positive)});
    }
  }
  if (auto k = json.Find("tutorialKing")) {
    k->ExpectOnly({"position", "waypoints", "speed"});
    LevelLayout::TutorialKing king;
    king.position = ReadPoint((*k)["position"]);
    const platform::JsonCursor wps = (*k)["waypoints"];
    if (wps.Size() == 0) wps.Fail("expected at least one waypoint");
    for (const platform::JsonCursor& w : wps.Elements()) {
      const glm::vec2 p = w.As<glm::vec2>();
      if (!l.Inside(p, 0.5f)) w.Fail("the waypoint " + Describe(p) + " lies outside the arena");
      king.waypoints.push_back(LevelLayout::World(p));
    }
    king.speed = k->GetOr<float>("speed", king.speed, platform::Positive);
    l.tutorialKing = king;
  }
  return l;
}

}  // namespace emberfrost
