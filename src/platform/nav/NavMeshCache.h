#pragma once
// Built navigation meshes kept for the rest of the process, keyed by everything the build reads
// (settings and every box, bit for bit): loading a layout again, in this engine or a later one,
// reuses its mesh instead of building it again, and any change to the geometry builds anew.
// A mesh is only read once built (queries and crowds never write to it), so engines share it.
#include "platform/nav/NavMeshBuilder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class NavMeshCache {
 public:
  // The mesh built from `input`: the kept one when the same input was built before, else built now
  // and kept. Null (with *error set) when the build fails; failures are not kept.
  static std::shared_ptr<const NavMeshData> Get(const NavBuildInput& input, std::string* error);

  // Figures for tests and benchmarks.
  static uint64_t Builds();  // meshes built (misses) so far in this process
  static uint64_t Reuses();  // requests answered with a kept mesh
  static size_t Size();      // meshes kept now
  static void Clear();       // forgets every kept mesh (those in use stay alive with their users)

  static constexpr size_t kCapacity = 24;  // meshes kept at most; the least recently used goes first
};

}  // namespace platform
