// Navigation meshes kept on disk for later processes: a later process reads the very mesh an earlier
// one built, and a file that does not match in every part is built anew, never trusted.
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavTestSupport.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace platform;
using namespace navtest;

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> DetourBytes(const NavMeshData& mesh) { return mesh.PackedData(); }

std::vector<fs::path> MeshFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string, not as an error.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The store's folder for one test; the process's cache is emptied, as a new process would start.
struct Store {
  emberfrost::testing::TempDir dir;
  // Initialised from dir, so it must stay declared after it.
  fs::path folder = dir.Path() / "meshes";
  Store() {
    NavMeshCache::Clear();
    NavMeshCache::SetFolder(folder);
  }
  // The body runs before dir is destroyed, so the cache has let go of the folder by then, and no
  // mesh is left in memory for the next test.
  ~Store() {
    NavMeshCache::SetFolder({});
    NavMeshCache::Clear();
  }
};

}  // namespace

TEST(NavMeshStore, ALaterProcessReadsTheMeshAnEarlierOneBuilt) {
  Store store;
  const NavBuildInput in = WallArena();
  std::string error;
  // The counters run on for the whole process and Clear does not reset them, so the checks compare
  // against these starting values.
  const uint64_t builds = NavMeshCache::Builds(), loads = NavMeshCache::Loads();
  const auto built = NavMeshCache::Get(in, &error);
  ASSERT_TRUE(built) << error;
  EXPECT_EQ(NavMeshCache::Builds(), builds + 1);
  ASSERT_EQ(MeshFiles(store.folder).size(), 1u);
  EXPECT_EQ(fs::status(store.folder).permissions() & fs::perms::all, fs::perms::owner_all);

  NavMeshCache::Clear();  // the next process
  const auto read = NavMeshCache::Get(in, &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(NavMeshCache::Builds(), builds + 1);
  EXPECT_EQ(NavMeshCache::Loads(), loads + 1);
  // built still holds the first mesh, so its address cannot have been reused: a different pointer
  // means a separate object.
  EXPECT_NE(read.get(), built.get());
  EXPECT_EQ(DetourBytes(*read), DetourBytes(*built));
  EXPECT_EQ(read->PolygonCount(), built->PolygonCount());
  EXPECT_EQ(read->VertexCount(), built->VertexCount());
  EXPECT_EQ(read->BoundsMin(), built->BoundsMin());
  EXPECT_EQ(read->BoundsMax(), built->BoundsMax());

  // A world on the read mesh finds the same paths.
  NavEngine a, b;
  // Empties memory while the folder is still set, so a's mesh has to come from the file.
  NavMeshCache::Clear();
  ASSERT_TRUE(a.world.Rebuild(in));
  // With the folder unset and memory emptied again, b can get neither the file nor a's mesh.
  NavMeshCache::SetFolder({});
  NavMeshCache::Clear();
  ASSERT_TRUE(b.world.Rebuild(in));  // built here, without the store
  const auto pa = a.world.FindPath({2, 0, 2}, {18, 0, 3});
  const auto pb = b.world.FindPath({2, 0, 2}, {18, 0, 3});
  // The straight line from x = 2 to x = 18 at z = 2..3 would cross the wall at x = 9..11, so a
  // real path has a bend between its two ends.
  ASSERT_GE(pa.size(), 3u);
  EXPECT_EQ(pa, pb);
}

TEST(NavMeshStore, AFileThatDoesNotMatchIsBuiltAnewAndReplaced) {
  std::string error;
  // The file of another input, to be found under this input's name.
  std::string otherFile;
  {
    Store store;
    NavBuildInput other = WallArena();
    // Column 3 of the matrix is the translation: the wall moves from x = 9..11 to 10..12, which
    // gives a well-formed file for different input.
    other.obstacles[0].world[3][0] += 1.0f;
    ASSERT_TRUE(NavMeshCache::Get(other, &error)) << error;
    otherFile = Read(MeshFiles(store.folder).at(0));
  }
  struct Damage {
    const char* name;
    std::string (*apply)(std::string bytes, const std::string& other);
  } cases[] = {
      {"cut short", [](std::string b, const std::string&) { return b.substr(0, b.size() / 2); }},
      {"empty", [](std::string, const std::string&) { return std::string(); }},
      {"a byte of the mesh flipped", [](std::string b, const std::string&) {
         // Flips a single bit and keeps the length, so a size check alone would not notice.
         b[b.size() / 2] ^= 0x10;
         return b;
       }},
      {"the checksum flipped", [](std::string b, const std::string&) {
         b.back() ^= 0x01;
         return b;
       }},
      {"another input's file", [](std::string, const std::string& other) { return other; }},
      {"not a mesh file", [](std::string, const std::string&) { return std::string(4096, 'x'); }},
  };
  for (const Damage& c : cases) {
    // A fresh folder for each case, so no damaged file carries over to the next.
    Store store;
    const auto built = NavMeshCache::Get(WallArena(), &error);
    ASSERT_TRUE(built) << error;
    const fs::path file = MeshFiles(store.folder).at(0);
    const std::string good = Read(file);
    Write(file, c.apply(good, otherFile));
    // Without this, Get could answer from memory and never open the damaged file.
    NavMeshCache::Clear();
    const uint64_t builds = NavMeshCache::Builds(), loads = NavMeshCache::Loads();
    const auto mesh = NavMeshCache::Get(WallArena(), &error);
    ASSERT_TRUE(mesh) << c.name << ": " << error;
    EXPECT_EQ(NavMeshCache::Builds(), builds + 1) << c.name;
    // A rejected file must not count as a load.
    EXPECT_EQ(NavMeshCache::Loads(), loads) << c.name;
    EXPECT_EQ(DetourBytes(*mesh), DetourBytes(*built)) << c.name;
    EXPECT_EQ(Read(file), good) << c.name << ": the file is written whole again";
    EXPECT_EQ(MeshFiles(store.folder).size(), 1u) << c.name << ": no partial file is left";
  }
}
