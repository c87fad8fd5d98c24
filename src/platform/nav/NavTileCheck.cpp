#include "platform/nav/NavTileCheck.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>

namespace platform {
namespace {

size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

// One part of the tile: `count` elements of T from `offset`, read by copy (the data need not be aligned).
template <typename T>
struct Part {
  const unsigned char* base = nullptr;
  size_t count = 0;
  T operator[](size_t i) const {
    T v;
    std::memcpy(&v, base + i * sizeof(T), sizeof v);
    return v;
  }
};

bool Finite(const float* v, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

std::string At(const char* what, size_t i, const std::string& reason) {
  return std::string(what) + " " + std::to_string(i) + ": " + reason;
}

}  // namespace

std::string CheckDetourTile(const unsigned char* data, size_t size) {
  dtMeshHeader h;
  if (!data || size < sizeof h) return "shorter than a tile header";
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC) return "not a tile (magic)";
  if (h.version != DT_NAVMESH_VERSION) return "a tile of another format version";

  // Counts. Polygon indices are kept in 15 bits (neighbours) or 16 (off-mesh connections), vertex
  // indices in 16: larger counts cannot be indexed and are never built.
  struct Count {
    const char* name;
    int value;
    int min, max;
  };
  const Count counts[] = {
      {"polygon count", h.polyCount, 1, 0x7fff},
      {"vertex count", h.vertCount, 3, 0xffff},
      {"link count", h.maxLinkCount, 1, 1 << 20},
      {"detail mesh count", h.detailMeshCount, 0, 0x7fff},
      {"detail vertex count", h.detailVertCount, 0, 1 << 20},
      {"detail triangle count", h.detailTriCount, 0, 1 << 20},
      {"bounding-volume node count", h.bvNodeCount, 0, 0xffff},
      {"off-mesh connection count", h.offMeshConCount, 0, 0x7fff},
      {"first off-mesh polygon", h.offMeshBase, 0, 0x7fff},
  };
  for (const Count& c : counts)
    if (c.value < c.min || c.value > c.max)
      return std::string(c.name) + " " + std::to_string(c.value) + " outside " + std::to_string(c.min) + ".." +
             std::to_string(c.max);
  const size_t polyCount = static_cast<size_t>(h.polyCount);
  const size_t vertCount = static_cast<size_t>(h.vertCount);
  const size_t linkCount = static_cast<size_t>(h.maxLinkCount);
  const size_t groundCount = static_cast<size_t>(h.offMeshBase);
  const size_t offMeshCount = static_cast<size_t>(h.offMeshConCount);
  if (groundCount + offMeshCount != polyCount)
    return "the first off-mesh polygon and the off-mesh connections do not end at the polygon count";
  if (static_cast<size_t>(h.detailMeshCount) != groundCount) return "not one detail mesh per ground polygon";
  if (h.detailTriCount < h.detailMeshCount) return "fewer detail triangles than detail meshes";

  // The header's own figures.
  if (!Finite(h.bmin, 3) || !Finite(h.bmax, 3)) return "bounds not finite";
  for (int a = 0; a < 3; ++a)
    if (h.bmin[a] > h.bmax[a]) return "bounds inverted";
  for (const float v : {h.walkableHeight, h.walkableRadius, h.walkableClimb})
    if (!std::isfinite(v) || v < 0.0f) return "agent figures not finite and >= 0";
  if (h.bvNodeCount > 0 && !(std::isfinite(h.bvQuantFactor) && h.bvQuantFactor > 0.0f))
    return "bounding-volume scale not finite and > 0";

  // The parts fill the data exactly, in Detour's order.
  size_t at = Align4(sizeof(dtMeshHeader));
  auto take = [&at](size_t bytes) {
    const size_t begin = at;
    at += Align4(bytes);
    return begin;
  };
  const size_t vertsAt = take(sizeof(float) * 3 * vertCount);
  const size_t polysAt = take(sizeof(dtPoly) * polyCount);
  const size_t linksAt = take(sizeof(dtLink) * linkCount);
  const size_t detailMeshesAt = take(sizeof(dtPolyDetail) * groundCount);
  const size_t detailVertsAt = take(sizeof(float) * 3 * static_cast<size_t>(h.detailVertCount));
  const size_t detailTrisAt = take(4 * static_cast<size_t>(h.detailTriCount));
  const size_t bvAt = take(sizeof(dtBVNode) * static_cast<size_t>(h.bvNodeCount));
  const size_t offMeshAt = take(sizeof(dtOffMeshConnection) * offMeshCount);
  if (at != size)
    return "its parts, as the header counts them, do not fill it (" + std::to_string(at) + " bytes, not " +
           std::to_string(size) + ")";

  // Coordinates.
  for (const auto& [offset, n, what] :
       {std::tuple{vertsAt, vertCount, "vertex"},
        std::tuple{detailVertsAt, static_cast<size_t>(h.detailVertCount), "detail vertex"}}) {
    for (size_t i = 0; i < n; ++i) {
      float v[3];
      std::memcpy(v, data + offset + i * sizeof v, sizeof v);
      if (!Finite(v, 3)) return At(what, i, "not finite");
    }
  }

  // Polygons: ground ones first, 3 to 6 vertices, neighbours that are ground polygons or an outer edge;
  // then the off-mesh connections' two-vertex polygons. Links are rebuilt by Detour on load, but their
  // stored chains must still stay within the links.
  const Part<dtPoly> polys{data + polysAt, polyCount};
  for (size_t i = 0; i < polyCount; ++i) {
    const dtPoly p = polys[i];
    const bool ground = i < groundCount;
    if (p.getType() != (ground ? DT_POLYTYPE_GROUND : DT_POLYTYPE_OFFMESH_CONNECTION))
      return At("polygon", i, ground ? "not a ground polygon before the off-mesh ones" : "not an off-mesh polygon");
    const unsigned n = p.vertCount;
    if (ground ? (n < 3 || n > DT_VERTS_PER_POLYGON) : n != 2)
      return At("polygon", i, "vertex count " + std::to_string(n));
    for (unsigned j = 0; j < n; ++j) {
      if (p.verts[j] >= vertCount)
        return At("polygon", i, "vertex index " + std::to_string(p.verts[j]) + " past the vertices");
      if (!ground) continue;
      const unsigned nei = p.neis[j];
      if (nei == 0 || (nei & DT_EXT_LINK)) continue;
      if (nei - 1 >= groundCount)
        return At("polygon", i, "neighbour " + std::to_string(nei - 1) + " past the ground polygons");
    }
    if (p.firstLink != DT_NULL_LINK && p.firstLink >= linkCount) return At("polygon", i, "first link past the links");
  }
  const Part<dtLink> links{data + linksAt, linkCount};
  for (size_t i = 0; i < linkCount; ++i) {
    const dtLink l = links[i];
    if (l.next != DT_NULL_LINK && l.next >= linkCount) return At("link", i, "next link past the links");
  }

  // Detail meshes: their vertices and triangles lie within the detail parts, and every triangle corner is
  // one of its polygon's vertices or one of its own detail vertices.
  const Part<dtPolyDetail> details{data + detailMeshesAt, groundCount};
  const size_t detailVertCount = static_cast<size_t>(h.detailVertCount);
  const size_t detailTriCount = static_cast<size_t>(h.detailTriCount);
  for (size_t i = 0; i < groundCount; ++i) {
    const dtPolyDetail d = details[i];
    if (d.vertBase > detailVertCount || d.vertCount > detailVertCount - d.vertBase)
      return At("detail mesh", i, "vertices past the detail vertices");
    if (d.triCount == 0) return At("detail mesh", i, "no triangles");
    if (d.triBase > detailTriCount || d.triCount > detailTriCount - d.triBase)
      return At("detail mesh", i, "triangles past the detail triangles");
    const unsigned corners = polys[i].vertCount + static_cast<unsigned>(d.vertCount);
    for (size_t t = d.triBase; t < d.triBase + d.triCount; ++t) {
      const unsigned char* tri = data + detailTrisAt + t * 4;
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= corners) return At("detail triangle", t, "corner " + std::to_string(tri[k]) + " past its mesh");
    }
  }

  // Bounding-volume nodes: a leaf names a ground polygon, an escape jumps no further than the last node.
  const Part<dtBVNode> nodes{data + bvAt, static_cast<size_t>(h.bvNodeCount)};
  for (size_t i = 0; i < nodes.count; ++i) {
    const dtBVNode n = nodes[i];
    if (n.i >= 0) {
      if (static_cast<size_t>(n.i) >= groundCount)
        return At("bounding-volume node", i, "polygon past the ground polygons");
    } else if (n.i == INT32_MIN || static_cast<size_t>(-n.i) > nodes.count - i) {
      return At("bounding-volume node", i, "escape past the nodes");
    }
    for (int a = 0; a < 3; ++a)
      if (n.bmin[a] > n.bmax[a]) return At("bounding-volume node", i, "bounds inverted");
  }

  // Off-mesh connections: connection k is polygon offMeshBase + k, with finite ends and radius.
  const Part<dtOffMeshConnection> cons{data + offMeshAt, offMeshCount};
  for (size_t k = 0; k < offMeshCount; ++k) {
    const dtOffMeshConnection c = cons[k];
    if (c.poly != groundCount + k)
      return At("off-mesh connection", k, "polygon " + std::to_string(c.poly) + " is not its own");
    if (!Finite(c.pos, 6) || !std::isfinite(c.rad) || c.rad < 0.0f)
      return At("off-mesh connection", k, "ends or radius not finite");
  }
  return {};
}

}  // namespace platform
