// Navigation meshes kept on disk for later processes: a later process reads the very mesh an earlier
// one built, and a file that does not match in every part is built anew, never trusted.
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavTestSupport.h"

#include "platform/runtime/Log.h"
#include "support/TempDir.h"

#include <DetourNavMesh.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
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
      {"a byte of the mesh flipped",
       [](std::string b, const std::string&) {
         b[b.size() / 2] ^= 0x10;
         return b;
       }},
      {"the checksum flipped",
       [](std::string b, const std::string&) {
         b.back() ^= 0x01;
         return b;
       }},
      {"another input's file", [](std::string, const std::string& other) { return other; }},
      {"not a mesh file", [](std::string, const std::string&) { return std::string(4096, 'x'); }},
  };
  for (const Damage& c : cases) {
    Store store;
    const auto built = NavMeshCache::Get(WallArena(), &error);
    ASSERT_TRUE(built) << error;
    const fs::path file = MeshFiles(store.folder).at(0);
    const std::string good = Read(file);
    Write(file, c.apply(good, otherFile));
    NavMeshCache::Clear();
    const uint64_t builds = NavMeshCache::Builds(), loads = NavMeshCache::Loads();
    const auto mesh = NavMeshCache::Get(WallArena(), &error);
    ASSERT_TRUE(mesh) << c.name << ": " << error;
    EXPECT_EQ(NavMeshCache::Builds(), builds + 1) << c.name;
    EXPECT_EQ(NavMeshCache::Loads(), loads) << c.name;
    EXPECT_EQ(DetourBytes(*mesh), DetourBytes(*built)) << c.name;
    EXPECT_EQ(Read(file), good) << c.name << ": the file is written whole again";
    EXPECT_EQ(MeshFiles(store.folder).size(), 1u) << c.name << ": no partial file is left";
  }
}

// ---------------------------------------------------------------------------------------------
// Forged tiles: a file that is whole, of this build and of this input, but whose Detour tile was
// written by someone else. Detour indexes its arrays with whatever the tile says, so each of these
// would read or write past a heap buffer when the mesh is loaded or queried.

namespace {

// A packed Detour tile taken apart into its parts and put together again, so that a test can change
// one index or add an off-mesh connection and still hand over a tile whose sizes agree.
struct TileParts {
  dtMeshHeader header{};
  std::vector<float> verts;
  std::vector<dtPoly> polys;
  std::vector<dtLink> links;
  std::vector<dtPolyDetail> detailMeshes;
  std::vector<float> detailVerts;
  std::vector<unsigned char> detailTris;
  std::vector<dtBVNode> bvTree;
  std::vector<dtOffMeshConnection> offMeshCons;

  static size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

  template <typename T>
  static void TakePart(const std::vector<unsigned char>& data, size_t& at, std::vector<T>& out, size_t count) {
    out.resize(count);
    if (count) std::memcpy(out.data(), data.data() + at, count * sizeof(T));
    at += Align4(count * sizeof(T));
  }
  template <typename T>
  static void PutPart(std::vector<unsigned char>& out, const std::vector<T>& part) {
    const size_t at = out.size();
    out.resize(at + Align4(part.size() * sizeof(T)), 0);
    if (!part.empty()) std::memcpy(out.data() + at, part.data(), part.size() * sizeof(T));
  }

  explicit TileParts(const std::vector<unsigned char>& data) {
    std::memcpy(&header, data.data(), sizeof header);
    size_t at = Align4(sizeof header);
    TakePart(data, at, verts, size_t(header.vertCount) * 3);
    TakePart(data, at, polys, size_t(header.polyCount));
    TakePart(data, at, links, size_t(header.maxLinkCount));
    TakePart(data, at, detailMeshes, size_t(header.detailMeshCount));
    TakePart(data, at, detailVerts, size_t(header.detailVertCount) * 3);
    TakePart(data, at, detailTris, size_t(header.detailTriCount) * 4);
    TakePart(data, at, bvTree, size_t(header.bvNodeCount));
    TakePart(data, at, offMeshCons, size_t(header.offMeshConCount));
  }

  std::vector<unsigned char> Pack() const {
    std::vector<unsigned char> out(Align4(sizeof header), 0);
    std::memcpy(out.data(), &header, sizeof header);
    PutPart(out, verts);
    PutPart(out, polys);
    PutPart(out, links);
    PutPart(out, detailMeshes);
    PutPart(out, detailVerts);
    PutPart(out, detailTris);
    PutPart(out, bvTree);
    PutPart(out, offMeshCons);
    return out;
  }

  // An off-mesh connection from a to b (both ends become vertices), laid out as a build lays it out.
  void AddOffMeshConnection(glm::vec3 a, glm::vec3 b) {
    const auto first = static_cast<unsigned short>(header.vertCount);
    verts.insert(verts.end(), {a.x, a.y, a.z, b.x, b.y, b.z});
    dtPoly p{};
    p.firstLink = DT_NULL_LINK;
    p.verts[0] = first;
    p.verts[1] = static_cast<unsigned short>(first + 1);
    p.vertCount = 2;
    p.setType(DT_POLYTYPE_OFFMESH_CONNECTION);
    p.flags = 1;
    polys.push_back(p);
    links.resize(links.size() + 4, dtLink{0, DT_NULL_LINK, 0, 0, 0, 0});
    dtOffMeshConnection c{};
    const float pos[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    std::memcpy(c.pos, pos, sizeof pos);
    c.rad = 0.5f;
    c.poly = static_cast<unsigned short>(header.offMeshBase + header.offMeshConCount);
    c.flags = DT_OFFMESH_CON_BIDIR;
    c.side = 0xff;
    offMeshCons.push_back(c);
    header.vertCount += 2;
    header.polyCount += 1;
    header.maxLinkCount += 4;
    header.offMeshConCount += 1;
  }
};

}  // namespace

TEST(NavMeshStore, AWholeFileWithAForgedTileIsBuiltAnewAndReplaced) {
  struct Forgery {
    const char* name;
    void (*apply)(TileParts& t);
  } cases[] = {
      {"an off-mesh connection whose polygon lies past the polygons",
       [](TileParts& t) {
         t.AddOffMeshConnection({2, 0, 2}, {4, 0, 2});
         t.offMeshCons.back().poly = static_cast<unsigned short>(t.header.polyCount + 40);
       }},
      {"an off-mesh connection counted among the ground polygons",
       [](TileParts& t) {
         t.AddOffMeshConnection({2, 0, 2}, {4, 0, 2});
         t.header.offMeshBase += 1;
         t.offMeshCons.back().poly = static_cast<unsigned short>(t.header.offMeshBase);
       }},
      {"a polygon's vertex index past the vertices",
       [](TileParts& t) { t.polys[1].verts[2] = static_cast<unsigned short>(t.header.vertCount + 100); }},
      {"a polygon with seven vertices", [](TileParts& t) { t.polys[0].vertCount = DT_VERTS_PER_POLYGON + 1; }},
      {"a neighbour index past the polygons",
       [](TileParts& t) { t.polys[0].neis[0] = static_cast<unsigned short>(t.header.polyCount + 1); }},
      {"a NaN vertex", [](TileParts& t) { t.verts[4] = std::numeric_limits<float>::quiet_NaN(); }},
      {"an infinite detail vertex",
       [](TileParts& t) {
         t.detailMeshes[0].vertBase = static_cast<unsigned>(t.header.detailVertCount);
         t.detailMeshes[0].vertCount = 1;
         t.detailVerts.insert(t.detailVerts.end(), {1.0f, std::numeric_limits<float>::infinity(), 1.0f});
         t.header.detailVertCount += 1;
       }},
      {"NaN bounds", [](TileParts& t) { t.header.bmax[1] = std::numeric_limits<float>::quiet_NaN(); }},
      {"no links (Detour writes the link before the first)",
       [](TileParts& t) {
         t.links.clear();
         t.header.maxLinkCount = 0;
       }},
      {"a link chain past the links",
       [](TileParts& t) { t.links[0].next = static_cast<unsigned>(t.links.size() + 9); }},
      {"a detail mesh whose triangles run past the detail triangles",
       [](TileParts& t) { t.detailMeshes.back().triBase = static_cast<unsigned>(t.header.detailTriCount); }},
      {"a detail mesh whose vertices run past the detail vertices",
       [](TileParts& t) {
         t.detailMeshes[0].vertBase = static_cast<unsigned>(t.header.detailVertCount);
         t.detailMeshes[0].vertCount = 3;
       }},
      {"a detail triangle corner past its mesh",
       [](TileParts& t) { t.detailTris[t.detailMeshes[0].triBase * 4] = 200; }},
      {"a bounding-volume leaf naming a polygon past the polygons",
       [](TileParts& t) {
         for (dtBVNode& n : t.bvTree)
           if (n.i >= 0) n.i = t.header.polyCount + 3;
       }},
      {"a bounding-volume escape past the nodes", [](TileParts& t) { t.bvTree[0].i = -(t.header.bvNodeCount + 5); }},
      {"a detail mesh missing",
       [](TileParts& t) {
         t.detailMeshes.pop_back();
         t.header.detailMeshCount -= 1;
       }},
  };
  std::string error;
  for (const Forgery& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    const NavBuildInput in = WallArena();
    const auto built = NavMeshCache::Get(in, &error);
    ASSERT_TRUE(built) << error;
    const fs::path file = NavMeshCache::FileOf(in);
    const std::string good = Read(file);
    TileParts tile(DetourBytes(*built));
    ASSERT_GT(tile.header.bvNodeCount, 1);
    c.apply(tile);
    const std::vector<unsigned char> forged = NavMeshCache::ForgeFile(in, *built, tile.Pack());
    Write(file, std::string(forged.begin(), forged.end()));

    NavMeshCache::Clear();
    platform::LogCapture log;
    const uint64_t builds = NavMeshCache::Builds(), loads = NavMeshCache::Loads();
    const auto mesh = NavMeshCache::Get(in, &error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(NavMeshCache::Loads(), loads) << "the forged tile was given to Detour";
    EXPECT_EQ(NavMeshCache::Builds(), builds + 1);
    EXPECT_EQ(DetourBytes(*mesh), DetourBytes(*built));
    EXPECT_EQ(Read(file), good) << "the forged file is replaced";
    EXPECT_TRUE(log.Contains("refused")) << "the refusal is logged";
  }
}

TEST(NavMeshStore, AWellFormedTileIsStillRead) {
  // The checks refuse forgeries, not tiles as a build lays them out: the tile itself, and the tile with
  // an off-mesh connection across the wall, which queries then use.
  std::string error;
  for (const bool offMesh : {false, true}) {
    SCOPED_TRACE(offMesh ? "with an off-mesh connection" : "as built");
    Store store;
    const NavBuildInput in = WallArena();
    const auto built = NavMeshCache::Get(in, &error);
    ASSERT_TRUE(built) << error;
    TileParts tile(DetourBytes(*built));
    if (offMesh) tile.AddOffMeshConnection({8, 0, 5}, {12, 0, 5});
    const std::vector<unsigned char> forged = NavMeshCache::ForgeFile(in, *built, tile.Pack());
    Write(NavMeshCache::FileOf(in), std::string(forged.begin(), forged.end()));

    NavMeshCache::Clear();
    const uint64_t loads = NavMeshCache::Loads();
    NavEngine e;
    ASSERT_TRUE(e.world.Rebuild(in));
    EXPECT_EQ(NavMeshCache::Loads(), loads + 1);
    const auto path = e.world.FindPath({2, 0, 5}, {18, 0, 5});
    ASSERT_GE(path.size(), 2u);
    // Round the wall's end (z 15..20) unless the connection crosses it.
    float farthest = 0;
    for (const glm::vec3& p : path) farthest = std::max(farthest, p.z);
    if (offMesh)
      EXPECT_LT(farthest, 10.0f);
    else
      EXPECT_GT(farthest, 14.0f);
  }
}

// ---------------------------------------------------------------------------------------------
// The store's folder and its neighbours.

namespace {

std::vector<fs::path> Named(const fs::path& folder, const std::string& part) {
  std::vector<fs::path> out;
  for (const fs::path& f : MeshFiles(folder))
    if (f.filename().string().find(part) != std::string::npos) out.push_back(f);
  return out;
}

void Age(const fs::path& file, std::chrono::minutes by) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - by);
}

}  // namespace

TEST(NavMeshStore, ALinkPlantedAtATemporaryNameIsNeverWrittenThrough) {
  Store store;
  fs::create_directories(store.folder);
  fs::permissions(store.folder, fs::perms::owner_all);
  const fs::path victim = store.dir.Path() / "victim.txt";
  Write(victim, "keep me");
  const NavBuildInput in = WallArena();
  const fs::path file = NavMeshCache::FileOf(in);
  // Links at every name a writer counting its files would pick.
  for (int n = 0; n < 1000; ++n)
    fs::create_symlink(victim, file.string() + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(n));
  std::string error;
  ASSERT_TRUE(NavMeshCache::Get(in, &error)) << error;
  EXPECT_EQ(Read(victim), "keep me");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the mesh is written under its own name";
  NavMeshCache::Clear();
  const uint64_t loads = NavMeshCache::Loads();
  ASSERT_TRUE(NavMeshCache::Get(in, &error)) << error;
  EXPECT_EQ(NavMeshCache::Loads(), loads + 1);
}

TEST(NavMeshStore, AFolderOthersCanWriteToOrAnotherUserOwnsIsNotUsed) {
  struct Case {
    const char* name;
    fs::perms perms;
    bool otherOwner;
  };
  std::vector<Case> cases = {{"writable by everyone", fs::perms::all, false},
                             {"writable by the group", fs::perms::owner_all | fs::perms::group_all, false}};
  if (::geteuid() == 0) cases.push_back({"owned by another user", fs::perms::owner_all, true});
  std::string error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    const NavBuildInput in = WallArena();
    ASSERT_TRUE(NavMeshCache::Get(in, &error)) << error;  // a good file, as the game wrote it
    const fs::path file = NavMeshCache::FileOf(in);
    const std::string good = Read(file);
    fs::remove(file);
    fs::permissions(store.folder, c.perms);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(store.folder.c_str(), 65534, 65534), 0);
    }

    platform::LogCapture log;
    NavMeshCache::Clear();
    ASSERT_TRUE(NavMeshCache::Get(in, &error)) << error;
    EXPECT_TRUE(MeshFiles(store.folder).empty()) << "nothing is written there";

    Write(file, good);
    NavMeshCache::Clear();
    const uint64_t loads = NavMeshCache::Loads();
    ASSERT_TRUE(NavMeshCache::Get(in, &error)) << error;
    EXPECT_EQ(NavMeshCache::Loads(), loads) << "nothing is read from there";
    EXPECT_EQ(log.Count("is not used"), 1) << "said once";
  }
}

TEST(NavMeshStore, PruningTakesOnlyTheStoresOwnFilesAndOldTemporaryOnes) {
  Store store;
  const NavBuildInput in = WallArena();
  std::string error;
  ASSERT_TRUE(NavMeshCache::Get(in, &error)) << error;
  const fs::path file = NavMeshCache::FileOf(in);
  const std::string good = Read(file);
  // Far more than the store keeps: other programs' files that happen to end in .navmesh (one with a
  // name like the store's own), and old copies of the store's own files.
  for (int n = 0; n < 300; ++n) {
    Write(store.folder / ("level-" + std::to_string(n) + ".navmesh"), "someone else's mesh");
    Age(store.folder / ("level-" + std::to_string(n) + ".navmesh"), std::chrono::minutes(600 + n));
  }
  Write(store.folder / "00000000000000ff.navmesh", "not the store's, though named like it");
  Age(store.folder / "00000000000000ff.navmesh", std::chrono::minutes(9000));
  for (int n = 0; n < 300; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%016x.navmesh", 0x1000 + n);
    Write(store.folder / name, good);
    Age(store.folder / name, std::chrono::minutes(300 + n));
  }
  // Temporary files: one left by a killed writer hours ago, one of a writer at work now, and someone
  // else's old file with a like name.
  const std::string stem = file.filename().string();
  const fs::path stale = store.folder / (stem + ".part-0123456789abcdef");
  const fs::path fresh = store.folder / (stem + ".part-fedcba9876543210");
  const fs::path foreignPart = store.folder / "notes.part-1";
  for (const fs::path& p : {stale, fresh, foreignPart}) Write(p, "half");
  Age(stale, std::chrono::minutes(180));
  Age(foreignPart, std::chrono::minutes(180));

  NavBuildInput other = WallArena();
  other.obstacles[0].world[3][2] += 1.0f;
  ASSERT_TRUE(NavMeshCache::Get(other, &error)) << error;  // a save, which prunes

  EXPECT_EQ(Named(store.folder, "level-").size(), 300u) << "other programs' files stay";
  EXPECT_TRUE(fs::exists(store.folder / "00000000000000ff.navmesh"));
  EXPECT_TRUE(fs::exists(foreignPart));
  EXPECT_FALSE(fs::exists(stale)) << "a temporary file left by a kill goes";
  EXPECT_TRUE(fs::exists(fresh)) << "a writer's file at work stays";
  size_t own = 0;
  for (const fs::path& f : MeshFiles(store.folder))
    if (f.extension() == ".navmesh" && Read(f).rfind("ENVMESH1", 0) == 0) ++own;
  EXPECT_LE(own, 256u) << "the store's own files are still pruned";
  EXPECT_GE(own, 100u);
  EXPECT_TRUE(fs::exists(NavMeshCache::FileOf(other))) << "the newest stays";
  EXPECT_TRUE(fs::exists(file));
  char oldest[32];
  std::snprintf(oldest, sizeof oldest, "%016x.navmesh", 0x1000 + 299);
  EXPECT_FALSE(fs::exists(store.folder / oldest)) << "the oldest goes";
}
