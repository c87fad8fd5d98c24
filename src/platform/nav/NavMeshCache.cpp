#include "platform/nav/NavMeshCache.h"

#include <cstring>
#include <list>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// The build's input as raw bits: two inputs with the same key give the same mesh.
std::vector<uint32_t> KeyOf(const NavBuildInput& input) {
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

struct State {
  std::mutex mutex;
  std::list<Entry> entries;  // most recently used first
  uint64_t builds = 0;
  uint64_t reuses = 0;
};

State& Shared() {
  static State state;
  return state;
}

}  // namespace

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
  std::shared_ptr<const NavMeshData> built = NavMeshBuilder::Build(input, error);
  if (!built) return nullptr;
  std::lock_guard lock(s.mutex);
  ++s.builds;
  s.entries.push_front(Entry{std::move(key), built});
  while (s.entries.size() > kCapacity) s.entries.pop_back();
  return built;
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

void NavMeshCache::Clear() {
  std::lock_guard lock(Shared().mutex);
  Shared().entries.clear();
}

}  // namespace platform
