#pragma once
// Checks packed Detour tile data read from outside the process (the mesh store's files) before Detour
// is given it. Detour trusts a tile completely: it indexes its arrays with the counts of the tile's
// header and the indices stored in the polygons, off-mesh connections, detail meshes and bounding-volume
// nodes, so one forged index writes or reads past a heap buffer. A tile is accepted only when its parts
// fill it exactly as its header counts them, every stored index lies within the part it indexes, every
// coordinate is finite, and the polygons are laid out as a build lays them out (ground polygons first,
// then one two-vertex polygon per off-mesh connection).
#include <cstddef>
#include <string>

namespace platform {

// The first reason `data` is not a tile Detour may be given, or empty when it is one.
std::string CheckDetourTile(const unsigned char* data, size_t size);

}  // namespace platform
