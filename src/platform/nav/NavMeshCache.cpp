#include "platform/nav/NavMeshCache.h"

#include "platform/nav/NavTileCheck.h"
#include "platform/runtime/Log.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

// The build's input as raw bits: two inputs with the same key give the same mesh.
std::vector<uint32_t> KeyOf(const NavBuildInput& input) {
  // Floats go in as bits, so 0.0 and -0.0 count as different inputs and a NaN matches itself. One
  // floor and one obstacle give 7 + (1 + 19) + (1 + 19) = 47 words.
  std::vector<uint32_t> key;
  key.reserve(8 + (input.walkable.size() + input.obstacles.size()) * 19 + 2);
  auto put = [&key](float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    key.push_back(bits);
  };
  const NavBuildSettings& s = input.settings;
  for (float v : {s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlope, s.cellSize, s.cellHeight, s.minRegionArea})
    put(v);
  for (const std::vector<NavBox>* boxes : {&input.walkable, &input.obstacles}) {
    // The count ahead of each list keeps floors and obstacles apart: moving a box from one list to
    // the other changes the key.
    key.push_back(static_cast<uint32_t>(boxes->size()));
    for (const NavBox& box : *boxes) {
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) put(box.world[c][r]);
      put(box.halfExtents.x);
      put(box.halfExtents.y);
      put(box.halfExtents.z);
    }
  }
  return key;
}

struct Entry {
  std::vector<uint32_t> key;
  std::shared_ptr<const NavMeshData> mesh;
};

// One per process; the mutex guards every other field.
struct State {
  std::mutex mutex;
  std::list<Entry> entries;  // most recently used first
  std::filesystem::path folder;
  uint64_t builds = 0;
  uint64_t reuses = 0;
  uint64_t loads = 0;
};

State& Shared() {
  static State state;
  return state;
}

// ---------------------------------------------------------------------------------------------
// Meshes on disk. A file: magic, the build's identity, the input's key, the mesh's figures, the
// Detour data, and an FNV-1a checksum of everything before it. Native byte order: a file is only
// ever read by the build that wrote it (the identity says which).

constexpr uint64_t kMagic = 0x314853454d564e45ull;  // "ENVMESH1" read as little-endian
// Load turns away longer files before it allocates a buffer, which also keeps the data size within
// the int that Detour takes.
constexpr size_t kMaxFileBytes = 64u << 20;

// Passing an earlier result as h continues that hash, as FileFor does to run the identity and the
// key together.
uint64_t Fnv1a(const unsigned char* bytes, size_t n, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < n; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  return h;
}

// What builds and reads the meshes: this executable and the navigation libraries it runs with, each
// by size and modification time. Another build of either never takes a mesh the other wrote.
const std::vector<uint32_t>& BuildIdentity() {
  static const std::vector<uint32_t> identity = [] {
    std::vector<uint32_t> id = {static_cast<uint32_t>(DT_NAVMESH_VERSION)};
    auto add = [&id](const std::string& path) {
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) {
        // One marker word in place of the six that a readable file adds, so an identity is still
        // formed.
        id.push_back(0xffffffffu);
        return;
      }
      for (const uint64_t v : {static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_mtim.tv_sec),
                               static_cast<uint64_t>(st.st_mtim.tv_nsec)}) {
        id.push_back(static_cast<uint32_t>(v));
        id.push_back(static_cast<uint32_t>(v >> 32));
      }
    };
    add("/proc/self/exe");
    // A library is listed once per mapped segment; the set keeps each path once, in an order that
    // does not depend on load addresses.
    std::set<std::string> libraries;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
      const size_t at = line.find('/');
      if (at == std::string::npos) continue;
      const std::string path = line.substr(at);
      if (path.find("libRecast") != std::string::npos || path.find("libDetour") != std::string::npos)
        libraries.insert(path);
    }
    for (const std::string& path : libraries) add(path);
    return id;
  }();
  return identity;
}

void Put(std::vector<unsigned char>& out, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  out.insert(out.end(), p, p + n);
}
template <typename T>
void Put(std::vector<unsigned char>& out, T v) {
  Put(out, &v, sizeof v);
}

// Cursor over a file's bytes. at stays at or below end, so end - at cannot wrap, and a Take that
// would run past end leaves both at and the output untouched.
struct Reader {
  const std::vector<unsigned char>& bytes;
  size_t at = 0;
  size_t end;
  bool Take(void* out, size_t n) {
    if (end - at < n) return false;
    std::memcpy(out, bytes.data() + at, n);
    at += n;
    return true;
  }
  template <typename T>
  bool Take(T& v) {
    return Take(&v, sizeof v);
  }
};

// Names: sixteen hex digits and ".navmesh"; temporary files add ".part-" and sixteen more.
constexpr const char* kPartMark = ".part-";

bool IsHex(const std::string& s, size_t from, size_t n) {
  if (s.size() < from + n) return false;
  for (size_t i = from; i < from + n; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

bool IsOwnFileName(const std::string& name) {
  return name.size() == 24 && IsHex(name, 0, 16) && name.compare(16, 8, ".navmesh") == 0;
}

bool IsOwnPartName(const std::string& name) {
  return name.size() == 24 + 6 + 16 && IsOwnFileName(name.substr(0, 24)) && name.compare(24, 6, kPartMark) == 0 &&
         IsHex(name, 30, 16);
}

bool StartsWithMagic(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  uint64_t magic = 0;
  const bool read = ::read(fd, &magic, sizeof magic) == static_cast<ssize_t>(sizeof magic);
  ::close(fd);
  return read && magic == kMagic;
}

std::string RandomHex() {
  static std::mutex mutex;
  static std::random_device device;
  std::lock_guard lock(mutex);
  const uint64_t v = (static_cast<uint64_t>(device()) << 32) ^ device();
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// A folder another user owns, or that others may write to, may hold files planted by someone else
// and links at the names the store writes: it is not used.
std::string FolderRefusal(const std::filesystem::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return {};  // made by the first save, the store's own
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  if (st.st_uid != ::geteuid()) return "owned by another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "others may write to it";
  return {};
}

// The identity is part of the hash, so builds that differ normally use different files for the
// same input. The name needs 16 digits, 8 characters of extension and a terminator: 25 of the 32
// bytes.
std::filesystem::path FileFor(const std::filesystem::path& folder, const std::vector<uint32_t>& key) {
  const std::vector<uint32_t>& identity = BuildIdentity();
  uint64_t h = Fnv1a(reinterpret_cast<const unsigned char*>(identity.data()), identity.size() * sizeof(uint32_t));
  h = Fnv1a(reinterpret_cast<const unsigned char*>(key.data()), key.size() * sizeof(uint32_t), h);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(h));
  return folder / name;
}

}  // namespace

// Reads the mesh of `key` from its file; null when there is none or it does not match in every part.
std::shared_ptr<const NavMeshData> NavMeshCache::Load(const std::filesystem::path& file,
                                                      const std::vector<uint32_t>& key,
                                                      const NavBuildSettings& settings) {
  // The file itself, never a link's target, and no more of it than a mesh file can hold.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  std::vector<unsigned char> bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= static_cast<off_t>(sizeof(uint64_t) * 2) &&
      st.st_size <= static_cast<off_t>(kMaxFileBytes)) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done != bytes.size()) bytes.clear();
  }
  ::close(fd);
  if (bytes.empty()) return nullptr;
  uint64_t checksum = 0;
  std::memcpy(&checksum, bytes.data() + bytes.size() - sizeof checksum, sizeof checksum);
  if (Fnv1a(bytes.data(), bytes.size() - sizeof checksum) != checksum) return nullptr;

  Reader r{bytes, 0, bytes.size() - sizeof checksum};
  auto takeWords = [&r](const std::vector<uint32_t>& expected) {
    uint32_t n = 0;
    if (!r.Take(n) || n != expected.size()) return false;
    std::vector<uint32_t> words(n);
    return r.Take(words.data(), n * sizeof(uint32_t)) && words == expected;
  };
  uint64_t magic = 0;
  if (!r.Take(magic) || magic != kMagic || !takeWords(BuildIdentity()) || !takeWords(key)) return nullptr;
  int32_t polygons = 0, vertices = 0;
  float bounds[6];
  uint32_t dataSize = 0;
  if (!r.Take(polygons) || !r.Take(vertices) || !r.Take(bounds, sizeof bounds) || !r.Take(dataSize)) return nullptr;
  if (dataSize != r.end - r.at) return nullptr;
  // A file that is whole and this input's may still have been written by someone else: the tile is
  // checked part by part before Detour sees it.
  std::string refusal = CheckDetourTile(bytes.data() + r.at, dataSize);
  if (refusal.empty() && (polygons < 1 || vertices < 3)) refusal = "mesh figures out of range";
  for (int a = 0; a < 3 && refusal.empty(); ++a)
    if (!std::isfinite(bounds[a]) || !std::isfinite(bounds[a + 3]) || bounds[a] > bounds[a + 3])
      refusal = "mesh bounds not finite";
  if (!refusal.empty()) {
    LogWarn("navigation mesh store: " + file.string() + ": refused (" + refusal + "); built anew");
    return nullptr;
  }

  auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(dataSize), DT_ALLOC_PERM));
  if (!data) return nullptr;
  std::memcpy(data, bytes.data() + r.at, dataSize);
  std::unique_ptr<NavMeshData> out(new NavMeshData());
  out->mesh_ = dtAllocNavMesh();
  if (!out->mesh_ || dtStatusFailed(out->mesh_->init(data, static_cast<int>(dataSize), DT_TILE_FREE_DATA))) {
    dtFree(data);
    return nullptr;
  }
  out->polygonCount_ = polygons;
  out->vertexCount_ = vertices;
  out->boundsMin_ = glm::vec3(bounds[0], bounds[1], bounds[2]);
  out->boundsMax_ = glm::vec3(bounds[3], bounds[4], bounds[5]);
  out->settings_ = settings;
  return out;
}

// Writes the mesh's file whole under a name of its own, then puts it in place: a reader (another
// process of a sim, say) sees the old file or the new one, never half of one.
std::vector<unsigned char> NavMeshCache::FileBytes(const std::vector<uint32_t>& key, const NavMeshData& mesh,
                                                   const std::vector<unsigned char>& data) {
  std::vector<unsigned char> bytes;
  Put(bytes, kMagic);
  for (const std::vector<uint32_t>* words : {&BuildIdentity(), &key}) {
    Put(bytes, static_cast<uint32_t>(words->size()));
    Put(bytes, words->data(), words->size() * sizeof(uint32_t));
  }
  Put(bytes, static_cast<int32_t>(mesh.PolygonCount()));
  Put(bytes, static_cast<int32_t>(mesh.VertexCount()));
  const float bounds[6] = {mesh.BoundsMin().x, mesh.BoundsMin().y, mesh.BoundsMin().z,
                           mesh.BoundsMax().x, mesh.BoundsMax().y, mesh.BoundsMax().z};
  Put(bytes, bounds, sizeof bounds);
  Put(bytes, static_cast<uint32_t>(data.size()));
  Put(bytes, data.data(), data.size());
  Put(bytes, Fnv1a(bytes.data(), bytes.size()));
  return bytes;
}

std::vector<unsigned char> NavMeshCache::ForgeFile(const NavBuildInput& input, const NavMeshData& like,
                                                   const std::vector<unsigned char>& tile) {
  return FileBytes(KeyOf(input), like, tile);
}

std::filesystem::path NavMeshCache::FileOf(const NavBuildInput& input) {
  const std::filesystem::path folder = Folder();
  return folder.empty() ? folder : FileFor(folder, KeyOf(input));
}

// Writes the mesh's file whole under a name of its own, then puts it in place: a reader (another
// process of a sim, say) sees the old file or the new one, never half of one.
void NavMeshCache::Save(const std::filesystem::path& file, const std::vector<uint32_t>& key, const NavMeshData& mesh) {
  const std::vector<unsigned char> data = mesh.PackedData();
  if (data.empty()) return;
  const std::vector<unsigned char> bytes = FileBytes(key, mesh, data);

  std::error_code ec;
  const std::filesystem::path folder = file.parent_path();
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) return;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  }
  // A name no one can guess, made here and nowhere else: a link or file planted at it is never written.
  std::filesystem::path part;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    part = file.string() + kPartMark + RandomHex();
    fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return;
  }
  if (fd < 0) return;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool whole = done == bytes.size();
  if (::close(fd) != 0 || !whole || std::rename(part.c_str(), file.c_str()) != 0) {
    std::filesystem::remove(part, ec);
    return;
  }
  Prune(folder);
}

// Every build of the game writes files of its own: past kMaxFiles the oldest go, down to three quarters.
// Only the store's own files count and go: named as it names them and starting with its magic. Other
// files in the folder are left alone, and temporary files older than an hour (left by a killed
// process; a writer takes milliseconds) are removed.
void NavMeshCache::Prune(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc) || it->is_symlink(fileEc)) continue;
    const std::string name = it->path().filename().string();
    const auto written = it->last_write_time(fileEc);
    if (fileEc) continue;
    if (IsOwnPartName(name)) {
      if (now - written > std::chrono::hours(1)) std::filesystem::remove(it->path(), fileEc);
      continue;
    }
    if (IsOwnFileName(name) && StartsWithMagic(it->path())) files.emplace_back(written, it->path());
  }
  if (files.size() <= kMaxFiles) return;
  std::sort(files.begin(), files.end());
  for (size_t i = 0; i < files.size() - kMaxFiles * 3 / 4; ++i) std::filesystem::remove(files[i].second, ec);
}

std::shared_ptr<const NavMeshData> NavMeshCache::Get(const NavBuildInput& input, std::string* error) {
  State& s = Shared();
  std::vector<uint32_t> key = KeyOf(input);
  {
    std::lock_guard lock(s.mutex);
    for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
      if (it->key != key) continue;
      s.entries.splice(s.entries.begin(), s.entries, it);
      ++s.reuses;
      return s.entries.front().mesh;
    }
  }
  std::filesystem::path folder = Folder();
  if (!folder.empty()) {
    const std::string refusal = FolderRefusal(folder);
    if (!refusal.empty()) {
      static std::mutex saidMutex;
      static std::set<std::string> said;  // each folder is named once
      std::lock_guard lock(saidMutex);
      if (said.insert(folder.string()).second)
        LogWarn("navigation mesh store: " + folder.string() + " is not used (" + refusal +
                "); meshes are built each time");
      folder.clear();
    }
  }
  const std::filesystem::path file = folder.empty() ? folder : FileFor(folder, key);
  std::shared_ptr<const NavMeshData> mesh = file.empty() ? nullptr : Load(file, key, input.settings);
  const bool loaded = mesh != nullptr;
  if (!mesh) {
    mesh = NavMeshBuilder::Build(input, error);
    if (!mesh) return nullptr;
    if (!file.empty()) Save(file, key, *mesh);
  }
  std::lock_guard lock(s.mutex);
  ++(loaded ? s.loads : s.builds);
  s.entries.push_front(Entry{std::move(key), mesh});
  while (s.entries.size() > kCapacity) s.entries.pop_back();
  return mesh;
}

// Applies to later calls of Get; meshes already in memory stay, and one under way keeps the folder
// it copied.
void NavMeshCache::SetFolder(std::filesystem::path folder) {
  std::lock_guard lock(Shared().mutex);
  Shared().folder = std::move(folder);
}

std::filesystem::path NavMeshCache::Folder() {
  std::lock_guard lock(Shared().mutex);
  return Shared().folder;
}

uint64_t NavMeshCache::Loads() {
  std::lock_guard lock(Shared().mutex);
  return Shared().loads;
}

uint64_t NavMeshCache::Builds() {
  std::lock_guard lock(Shared().mutex);
  return Shared().builds;
}

uint64_t NavMeshCache::Reuses() {
  std::lock_guard lock(Shared().mutex);
  return Shared().reuses;
}

size_t NavMeshCache::Size() {
  std::lock_guard lock(Shared().mutex);
  return Shared().entries.size();
}

// The counters, the folder and its files stay, so with a folder set the next Get may load a mesh
// instead of building it.
void NavMeshCache::Clear() {
  std::lock_guard lock(Shared().mutex);
  Shared().entries.clear();
}

}  // namespace platform
