#include "platform/nav/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// The polygon flag every walkable polygon carries; agents and queries include it.
constexpr unsigned short kWalkFlag = 1;
// A grid side beyond this many cells means an absurd input or cell size (memory in the GB).
constexpr int kMaxGridCells = 4096;

struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::array<glm::vec3, 8> Corners(const NavBox& box) {
  std::array<glm::vec3, 8> out{};
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 local((i & 1) ? box.halfExtents.x : -box.halfExtents.x,
                          (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
                          (i & 4) ? box.halfExtents.z : -box.halfExtents.z);
    out[static_cast<size_t>(i)] = glm::vec3(box.world * glm::vec4(local, 1.0f));
  }
  return out;
}

// The triangles of a box, each wound so its normal points out of the box (Recast derives
// walkability from the normal; a mirroring scale would otherwise turn the top face downward).
// A floor needs only its upward faces: the sides and bottom would only add voxels under the
// surface (and double the rasterising time of a large floor).
void AppendBoxTriangles(const NavBox& box, std::vector<float>& verts, std::vector<int>& tris, bool upwardOnly) {
  const auto corners = Corners(box);
  const int base = static_cast<int>(verts.size() / 3);
  glm::vec3 centre(0.0f);
  for (const glm::vec3& c : corners) {
    verts.insert(verts.end(), {c.x, c.y, c.z});
    centre += c * 0.125f;
  }
  for (int axis = 0; axis < 3; ++axis) {
    const int b = 1 << ((axis + 1) % 3);
    const int c = 1 << ((axis + 2) % 3);
    for (int side = 0; side < 2; ++side) {
      const int fixed = side ? (1 << axis) : 0;
      const std::array<int, 4> quad = {fixed, fixed | b, fixed | b | c, fixed | c};
      glm::vec3 faceCentre(0.0f);
      for (int q : quad) faceCentre += corners[static_cast<size_t>(q)] * 0.25f;
      const glm::vec3 outward = faceCentre - centre;
      const glm::vec3& p0 = corners[static_cast<size_t>(quad[0])];
      const glm::vec3 n =
          glm::cross(corners[static_cast<size_t>(quad[1])] - p0, corners[static_cast<size_t>(quad[2])] - p0);
      const bool flip = glm::dot(n, outward) < 0.0f;
      if (upwardOnly && outward.y <= 1e-6f * glm::length(outward)) continue;
      const std::array<int, 6> order =
          flip ? std::array<int, 6>{0, 2, 1, 0, 3, 2} : std::array<int, 6>{0, 1, 2, 0, 2, 3};
      for (int k : order) tris.push_back(base + quad[static_cast<size_t>(k)]);
    }
  }
}

// Convex hull of the box's outline seen from above (monotone chain), for marking its footprint.
std::vector<float> FootprintHull(const std::array<glm::vec3, 8>& corners) {
  std::vector<glm::vec2> pts;
  for (const glm::vec3& c : corners) pts.emplace_back(c.x, c.z);
  std::sort(pts.begin(), pts.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<glm::vec2> hull(pts.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.0f) --k;
    hull[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0.0f) --k;
    hull[k++] = pts[i - 1];
  }
  hull.resize(k > 0 ? k - 1 : 0);
  // Recast's inside test does not depend on the winding, only on the outline being convex.
  std::vector<float> out;
  for (const glm::vec2& p : hull) out.insert(out.end(), {p.x, 0.0f, p.y});
  return out;
}

std::string CheckBoxes(const std::vector<NavBox>& boxes, const char* what) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    const NavBox& b = boxes[i];
    if (!Finite(b.halfExtents) || b.halfExtents.x <= 0.0f || b.halfExtents.y <= 0.0f || b.halfExtents.z <= 0.0f)
      return fmt::format("{} box {}: half extents ({}, {}, {}) must all be > 0", what, i, b.halfExtents.x,
                         b.halfExtents.y, b.halfExtents.z);
    for (int c = 0; c < 4; ++c)
      if (!Finite(glm::vec3(b.world[c])) || !std::isfinite(b.world[c][3]))
        return fmt::format("{} box {}: world matrix is not finite", what, i);
  }
  return {};
}

// --- The stages of a build, in order ------------------------------------------------------------

// A set of boxes as triangles (walkable boxes: their tops only).
struct Triangles {
  std::vector<float> verts;
  std::vector<int> tris;
  int VertCount() const { return static_cast<int>(verts.size() / 3); }
  int TriCount() const { return static_cast<int>(tris.size() / 3); }
};

Triangles Triangulate(const std::vector<NavBox>& boxes, bool walkable) {
  Triangles out;
  for (const NavBox& b : boxes) AppendBoxTriangles(b, out.verts, out.tris, walkable);
  return out;
}

// Recast's configuration: the settings in cells, and the grid over the floor. Empty, or what is wrong.
std::string Configure(const NavBuildSettings& s, const Triangles& floor, rcConfig& cfg) {
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  cfg.walkableHeight = std::max(1, static_cast<int>(std::ceil(s.agentHeight / s.cellHeight)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize - 1e-4f));
  cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
  cfg.mergeRegionArea = 400;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = s.cellSize * 6.0f;
  cfg.detailSampleMaxError = s.cellHeight;

  rcCalcBounds(floor.verts.data(), floor.VertCount(), cfg.bmin, cfg.bmax);
  // Voxel tops are rounded up to whole cells above the grid's base; a base a whole number of
  // cells below the highest floor (less a hair, against rounding) puts that floor's surface at
  // its true height instead of up to a cell above it.
  const float top = cfg.bmax[1];
  const float cellsBelow = std::ceil((top - cfg.bmin[1]) / cfg.ch) + 1.0f;
  cfg.bmin[1] = top - cellsBelow * cfg.ch + 0.01f * cfg.ch;
  // Room above the floor for the obstacles and the clearance test.
  cfg.bmax[1] += s.agentHeight + s.cellHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width > kMaxGridCells || cfg.height > kMaxGridCells)
    return fmt::format("navigation mesh: {} x {} cells is too large (cellSize {} over {:.1f} x {:.1f} m)", cfg.width,
                       cfg.height, s.cellSize, cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
  return {};
}

// The height field: the floor, then the obstacles rasterised into it; low obstacles, ledges and low
// spans filtered.
std::string Rasterise(rcContext& ctx, const rcConfig& cfg, const Triangles& floor, const Triangles& obstacles,
                      std::unique_ptr<rcHeightfield, HeightfieldDeleter>& solid) {
  solid.reset(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return "navigation mesh: out of memory for the height field";

  const int floorTriCount = floor.TriCount();
  std::vector<unsigned char> areas(static_cast<size_t>(floorTriCount), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, floor.verts.data(), floor.VertCount(), floor.tris.data(),
                          floorTriCount, areas.data());
  if (!rcRasterizeTriangles(&ctx, floor.verts.data(), floor.VertCount(), floor.tris.data(), areas.data(), floorTriCount,
                            *solid, cfg.walkableClimb))
    return "navigation mesh: rasterising the walkable boxes failed";
  if (!obstacles.tris.empty()) {
    const int obstacleTriCount = obstacles.TriCount();
    std::vector<unsigned char> none(static_cast<size_t>(obstacleTriCount), RC_NULL_AREA);
    if (!rcRasterizeTriangles(&ctx, obstacles.verts.data(), obstacles.VertCount(), obstacles.tris.data(), none.data(),
                              obstacleTriCount, *solid, cfg.walkableClimb))
      return "navigation mesh: rasterising the obstacle boxes failed";
  }

  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  // Erosion already takes the radius from every edge and drop (a cell missing a walkable
  // neighbour counts as the edge); filtering ledges first would take one cell more.
  if (cfg.walkableRadius == 0) rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
  return {};
}

// The compact height field, with every obstacle's footprint cut out and the walkable area eroded by
// the agent radius.
std::string CompactAndErode(rcContext& ctx, const rcConfig& cfg, const NavBuildSettings& s,
                            const std::vector<NavBox>& obstacles, rcHeightfield& solid,
                            std::unique_ptr<rcCompactHeightfield, CompactDeleter>& chf) {
  chf.reset(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, solid, *chf))
    return "navigation mesh: building the compact height field failed";

  // Obstacles lower than a step would merge into the floor as walkable: cut every obstacle's
  // footprint out explicitly, before eroding, so the agent radius is kept from it too.
  for (const NavBox& b : obstacles) {
    const auto corners = Corners(b);
    float minY = corners[0].y, maxY = corners[0].y;
    for (const glm::vec3& c : corners) {
      minY = std::min(minY, c.y);
      maxY = std::max(maxY, c.y);
    }
    const std::vector<float> hull = FootprintHull(corners);
    if (hull.size() < 9) continue;  // degenerate outline (a box seen edge-on from above)
    rcMarkConvexPolyArea(&ctx, hull.data(), static_cast<int>(hull.size() / 3), minY - s.agentClimb, maxY, RC_NULL_AREA,
                         *chf);
  }
  if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
    return "navigation mesh: eroding by the agent radius failed";
  return {};
}

// The regions of the walkable area and their outlines.
std::string Partition(rcContext& ctx, const rcConfig& cfg, const NavBuildInput& input, rcCompactHeightfield& chf,
                      std::unique_ptr<rcContourSet, ContourDeleter>& cset) {
  // Monotone partitioning: no distance field, and small regions whose outlines merge into
  // polygons cheaply (one big region with holes made the polygon merge cost ~6 ms here). Its
  // long thin polygons are fine for paths: the corners come from string pulling.
  if (!rcBuildRegionsMonotone(&ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return "navigation mesh: building regions failed";

  cset.reset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return "navigation mesh: building contours failed";
  if (cset->nconts == 0)
    return fmt::format(
        "navigation mesh: nothing walkable is left (agent radius {} m, {} walkable and {} "
        "obstacle boxes)",
        input.settings.agentRadius, input.walkable.size(), input.obstacles.size());
  return {};
}

// The polygons, their detail meshes and every polygon's walk flag.
std::string BuildPolygons(rcContext& ctx, const rcConfig& cfg, rcContourSet& cset, const rcCompactHeightfield& chf,
                          std::unique_ptr<rcPolyMesh, PolyMeshDeleter>& pmesh,
                          std::unique_ptr<rcPolyMeshDetail, DetailDeleter>& dmesh) {
  pmesh.reset(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, cset, cfg.maxVertsPerPoly, *pmesh))
    return "navigation mesh: building polygons failed";
  dmesh.reset(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return "navigation mesh: building the detail mesh failed";

  if (pmesh->npolys == 0) return "navigation mesh: nothing walkable is left";
  if (pmesh->nverts >= 0xffff)
    return fmt::format("navigation mesh: {} vertices exceed one tile's limit", pmesh->nverts);
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  return {};
}

// The Detour tile of the polygons; the caller owns `navData` (dtFree).
std::string PackDetour(const rcConfig& cfg, const NavBuildSettings& s, const rcPolyMesh& pmesh,
                       const rcPolyMeshDetail& dmesh, unsigned char*& navData, int& navDataSize) {
  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof(params));
  params.verts = pmesh.verts;
  params.vertCount = pmesh.nverts;
  params.polys = pmesh.polys;
  params.polyAreas = pmesh.areas;
  params.polyFlags = pmesh.flags;
  params.polyCount = pmesh.npolys;
  params.nvp = pmesh.nvp;
  params.detailMeshes = dmesh.meshes;
  params.detailVerts = dmesh.verts;
  params.detailVertsCount = dmesh.nverts;
  params.detailTris = dmesh.tris;
  params.detailTriCount = dmesh.ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, pmesh.bmin);
  rcVcopy(params.bmax, pmesh.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) return "navigation mesh: packing the Detour data failed";
  return {};
}

}  // namespace

NavMeshData::~NavMeshData() { dtFreeNavMesh(mesh_); }

std::vector<unsigned char> NavMeshData::PackedData() const {
  const dtMeshTile* tile = mesh_ ? static_cast<const dtNavMesh*>(mesh_)->getTile(0) : nullptr;
  if (!tile || !tile->data || tile->dataSize <= 0) return {};
  return {tile->data, tile->data + tile->dataSize};
}

std::string NavMeshBuilder::CheckSettings(const NavBuildSettings& s) {
  auto bad = [](const char* name, float value, const char* rule) {
    return fmt::format("navigation mesh setting {} = {} must be {}", name, value, rule);
  };
  if (!(s.agentRadius >= 0.0f) || !std::isfinite(s.agentRadius)) return bad("agentRadius", s.agentRadius, ">= 0");
  if (!(s.agentHeight > 0.0f) || !std::isfinite(s.agentHeight)) return bad("agentHeight", s.agentHeight, "> 0");
  if (!(s.agentClimb >= 0.0f) || !std::isfinite(s.agentClimb)) return bad("agentClimb", s.agentClimb, ">= 0");
  if (!(s.maxSlope >= 0.0f && s.maxSlope < 90.0f)) return bad("maxSlope", s.maxSlope, "in [0, 90)");
  if (!(s.cellSize > 0.0f) || !std::isfinite(s.cellSize)) return bad("cellSize", s.cellSize, "> 0");
  if (!(s.cellHeight > 0.0f) || !std::isfinite(s.cellHeight)) return bad("cellHeight", s.cellHeight, "> 0");
  if (!(s.minRegionArea >= 0.0f) || !std::isfinite(s.minRegionArea))
    return bad("minRegionArea", s.minRegionArea, ">= 0");
  return {};
}

std::unique_ptr<NavMeshData> NavMeshBuilder::Build(const NavBuildInput& input, std::string* error) {
  auto fail = [error](std::string message) -> std::unique_ptr<NavMeshData> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  const NavBuildSettings& s = input.settings;
  if (std::string problem = CheckSettings(s); !problem.empty()) return fail(problem);
  if (std::string problem = CheckBoxes(input.walkable, "walkable"); !problem.empty()) return fail(problem);
  if (std::string problem = CheckBoxes(input.obstacles, "obstacle"); !problem.empty()) return fail(problem);
  if (input.walkable.empty()) return fail("navigation mesh: no walkable box to build from");

  // Geometry: walkable boxes first, so that an obstacle standing on a floor wins the merge of
  // their voxel spans (Recast keeps the area of the later, higher span).
  const Triangles floor = Triangulate(input.walkable, true);
  const Triangles obstacles = Triangulate(input.obstacles, false);
  rcConfig cfg;
  if (std::string problem = Configure(s, floor, cfg); !problem.empty()) return fail(problem);

  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid;
  if (std::string problem = Rasterise(ctx, cfg, floor, obstacles, solid); !problem.empty()) return fail(problem);
  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf;
  if (std::string problem = CompactAndErode(ctx, cfg, s, input.obstacles, *solid, chf); !problem.empty())
    return fail(problem);
  solid.reset();
  std::unique_ptr<rcContourSet, ContourDeleter> cset;
  if (std::string problem = Partition(ctx, cfg, input, *chf, cset); !problem.empty()) return fail(problem);
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh;
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh;
  if (std::string problem = BuildPolygons(ctx, cfg, *cset, *chf, pmesh, dmesh); !problem.empty()) return fail(problem);
  chf.reset();
  cset.reset();

  unsigned char* navData = nullptr;
  int navDataSize = 0;
  if (std::string problem = PackDetour(cfg, s, *pmesh, *dmesh, navData, navDataSize); !problem.empty())
    return fail(problem);

  std::unique_ptr<NavMeshData> out(new NavMeshData());
  out->mesh_ = dtAllocNavMesh();
  if (!out->mesh_) {
    dtFree(navData);
    return fail("navigation mesh: out of memory for the Detour mesh");
  }
  if (dtStatusFailed(out->mesh_->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
    dtFree(navData);
    return fail("navigation mesh: initialising the Detour mesh failed");
  }
  out->polygonCount_ = pmesh->npolys;
  out->vertexCount_ = pmesh->nverts;
  out->boundsMin_ = glm::vec3(pmesh->bmin[0], pmesh->bmin[1], pmesh->bmin[2]);
  out->boundsMax_ = glm::vec3(pmesh->bmax[0], pmesh->bmax[1], pmesh->bmax[2]);
  out->settings_ = s;
  return out;
}

}  // namespace platform
