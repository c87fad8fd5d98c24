#pragma once
// Built navigation meshes kept for the rest of the process, keyed by everything the build reads
// (settings and every box, bit for bit): loading a layout again, in this engine or a later one,
// reuses its mesh instead of building it again, and any change to the geometry builds anew.
// A mesh is only read once built (queries and steering never write to it), so engines share it.
//
// With a folder set, built meshes are also kept on disk for later processes: one file per input,
// named by a hash of it, holding the input's bits, the build's identity (this executable and the
// navigation library it loaded), the Detour data and a checksum. A file that does not match in every
// part (another input or build, damaged, cut short) is built anew and replaced, never trusted; nor
// is a whole file of this input whose Detour tile fails its checks (NavTileCheck.h): someone else may
// have written it.
#include "platform/nav/NavMeshBuilder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class NavMeshCache {
 public:
  // The mesh built from `input`: the kept one when the same input was built before, else built now
  // and kept. Null (with *error set) when the build fails; failures are not kept.
  static std::shared_ptr<const NavMeshData> Get(const NavBuildInput& input, std::string* error);

  // Where meshes are kept on disk (made, 0700, when missing); empty: nowhere (the default). A folder
  // that cannot be read or written only costs the builds.
  static void SetFolder(std::filesystem::path folder);
  static std::filesystem::path Folder();

  // Figures for tests and benchmarks.
  static uint64_t Builds();  // meshes built (misses) so far in this process
  static uint64_t Reuses();  // requests answered with a kept mesh
  static uint64_t Loads();   // meshes read from the folder
  static size_t Size();      // meshes kept now
  static void Clear();       // forgets every kept mesh (those in use stay alive with their users)

  // For tests and fuzzing, which forge files the store must check: the file that would hold the mesh
  // of `input` in Folder() (empty when no folder is set), and the bytes of a whole, checksummed file
  // of this build holding `tile` as the packed Detour data of `input`, with `like`'s figures.
  static std::filesystem::path FileOf(const NavBuildInput& input);
  static std::vector<unsigned char> ForgeFile(const NavBuildInput& input, const NavMeshData& like,
                                              const std::vector<unsigned char>& tile);

  static constexpr size_t kCapacity = 24;  // meshes kept at most; the least recently used goes first

 private:
  static std::shared_ptr<const NavMeshData> Load(const std::filesystem::path& file, const std::vector<uint32_t>& key,
                                                 const NavBuildSettings& settings);
  static std::vector<unsigned char> FileBytes(const std::vector<uint32_t>& key, const NavMeshData& mesh,
                                              const std::vector<unsigned char>& data);
  static void Save(const std::filesystem::path& file, const std::vector<uint32_t>& key, const NavMeshData& mesh);
  static void Prune(const std::filesystem::path& folder);
  static constexpr size_t kMaxFiles = 256;  // files kept in the folder at most
};

}  // namespace platform
