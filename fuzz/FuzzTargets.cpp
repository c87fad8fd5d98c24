#include "fuzz/FuzzTargets.h"

#include "app/App.h"
#include "app/EventsCommand.h"
#include "app/Recording.h"
#include "characters/CharacterTemplate.h"
#include "core/GameData.h"
#include "cosmetics/CosmeticContent.h"
#include "feedback/HookSets.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundBank.h"
#include "platform/content/Content.h"
#include "platform/input/InputScript.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Log.h"
#include "world/LevelLayout.h"
#include "tests/support/TempDir.h"

#include <stdlib.h>
#include <unistd.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#ifndef EMBERFROST_SOURCE_DIR
#error "EMBERFROST_SOURCE_DIR must name the source tree (its content/ is linked into the sandboxes)"
#endif

namespace emberfrost::fuzz {

namespace fs = std::filesystem;

namespace {

std::string& ContentRoot() {
  static std::string root = std::string(EMBERFROST_SOURCE_DIR) + "/content";
  return root;
}

// Content folders for the inputs: one per replaced file name, each with every other entry of the shipped
// content linked in, so that references to other files resolve as in the game. Removed at exit.
class Sandbox {
 public:
  static Sandbox& Get() {
    static Sandbox sandbox;
    return sandbox;
  }

  // The folder in which `name` (a top-level file) holds `input`.
  fs::path With(const std::string& name, std::string_view input) {
    auto it = folders_.find(name);
    if (it == folders_.end()) it = folders_.emplace(name, MakeFolder(name)).first;
    std::ofstream out(it->second / name, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
    out.close();
    if (!out) throw std::runtime_error("fuzz: cannot write the input into " + it->second.string());
    return it->second;
  }

  fs::path File(const std::string& name, std::string_view input) { return With(name, input) / name; }

 private:
  // In memory where /dev/shm can be written (fuzzing writes an input per run), else the temp folder.
  Sandbox()
      : dir_(std::make_unique<emberfrost::testing::TempDir>("emberfrost-fuzz",
                                                            std::initializer_list<fs::path>{"/dev/shm"})),
        root_(dir_->Path()),
        owner_(::getpid()) {}

 public:
  ~Sandbox() {
    // A forked child leaves the folder to the process that made it.
    if (::getpid() != owner_) (void)dir_.release();
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

 private:
  fs::path MakeFolder(const std::string& name) {
    const fs::path folder = root_ / std::to_string(folders_.size());
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(ContentRoot()))
      if (entry.path().filename() != name) fs::create_directory_symlink(entry.path(), folder / entry.path().filename());
    return folder;
  }

  std::unique_ptr<emberfrost::testing::TempDir> dir_;
  fs::path root_;
  pid_t owner_ = 0;
  std::map<std::string, fs::path> folders_;
};

// A refusal is right when it is the loader's own error and names the file and the reason.
FuzzResult CheckedRefusal(const platform::ContentError& e) {
  if (e.File().empty()) throw FuzzFinding(std::string("a content error that names no file: ") + e.what());
  if (e.Reason().empty()) throw FuzzFinding(std::string("a content error that gives no reason: ") + e.what());
  return FuzzResult::Refused;
}

FuzzResult CheckedRefusal(const platform::InputScriptError& e, const std::string& file) {
  const std::string what = e.what();
  // "<file>: <path>: <reason>"
  const std::string prefix = file + ": ";
  const size_t pathEnd = what.find(": ", prefix.size());
  if (what.rfind(prefix, 0) != 0 || pathEnd == std::string::npos || what.size() <= pathEnd + 2 ||
      what[prefix.size()] != '/')
    throw FuzzFinding("an input error without file, path and reason: " + what);
  return FuzzResult::Refused;
}

template <typename Load>
FuzzResult Guard(const std::string& file, Load&& load) {
  try {
    load();
    return FuzzResult::Accepted;
  } catch (const FuzzFinding&) {
    throw;
  } catch (const platform::ContentError& e) {
    return CheckedRefusal(e);
  } catch (const platform::InputScriptError& e) {
    return CheckedRefusal(e, file);
  } catch (const std::exception& e) {
    throw FuzzFinding(std::string("refused with ") + typeid(e).name() + " instead of the loader's error: " + e.what());
  }
}

void Quiet() {
  static const bool once = [] {
    platform::SetLogLevel(platform::LogLevel::Off);
    return true;
  }();
  (void)once;
}

// The rules a layout is checked against, from the shipped character templates (as the level catalogue does).
const LayoutCheckRules& ShippedLayoutRules() {
  static const LayoutCheckRules rules = [] {
    platform::Content content(ContentRoot());
    const CharacterTemplate fire = LoadCharacterTemplate(content, "templates/fire_char.json");
    const CharacterTemplate king = LoadCharacterTemplate(content, "templates/ice_king.json");
    LayoutCheckRules r;
    r.agentRadius = fire.agent.radius;
    r.sensor = king.sensor;
    r.eyeHeight = king.eyeHeight;
    return r;
  }();
  return rules;
}

// --- Targets ---------------------------------------------------------------------------------------

// A level layout, read and checked as the level catalogue does, then built into a scene as a level load does.
FuzzResult RunLevels(std::string_view input) {
  const std::string name = "fuzz_level.json";
  const fs::path folder = Sandbox::Get().With(name, input);
  return Guard(name, [&] {
    platform::Content content(folder);
    const platform::JsonCursor json = content.Load(name);
    const LevelLayout layout = ReadLevelLayout(json);
    CheckLayout(json, layout, ShippedLayoutRules());
    platform::Engine engine;
    engine.Instantiate(BuildLayoutTemplate(layout, nullptr), nullptr, "Layout");
  });
}

// A character template (and the animator it names), read and instantiated.
FuzzResult RunTemplates(std::string_view input) {
  const std::string name = "fuzz_template.json";
  const fs::path folder = Sandbox::Get().With(name, input);
  return Guard(name, [&] {
    platform::Content content(folder);
    const CharacterTemplate t = LoadCharacterTemplate(content, name);
    platform::Engine engine;
    engine.Instantiate(t.Build({}, {}), nullptr, "Character");
  });
}

// The tuning record.
FuzzResult RunTuning(std::string_view input) {
  const std::string name = "game_data.json";
  const fs::path folder = Sandbox::Get().With(name, input);
  return Guard(name, [&] {
    platform::Content content(folder);
    (void)LoadGameData(content);
  });
}

// The cosmetic content as the game loads it at start-up, with one of its three files replaced.
FuzzResult RunCosmetics(const std::string& name, std::string_view input) {
  const fs::path folder = Sandbox::Get().With(name, input);
  return Guard(name, [&] {
    platform::Content content(folder);
    (void)LoadCosmeticContent(content);
  });
}
FuzzResult RunCatalogue(std::string_view input) { return RunCosmetics("shop.json", input); }
FuzzResult RunSkins(std::string_view input) { return RunCosmetics("skins.json", input); }
FuzzResult RunTrails(std::string_view input) { return RunCosmetics("trails.json", input); }

// Sound recipes, read and rendered into the sound bank.
FuzzResult RunSounds(std::string_view input) {
  const std::string name = "sounds.json";
  const fs::path folder = Sandbox::Get().With(name, input);
  return Guard(name, [&] {
    platform::Content content(folder);
    (void)platform::SoundBank::Load(content, name);
  });
}

// An animator controller.
FuzzResult RunAnim(std::string_view input) {
  const std::string name = "fuzz_anim.json";
  const fs::path folder = Sandbox::Get().With(name, input);
  return Guard(name, [&] {
    platform::Content content(folder);
    (void)platform::AnimatorController::FromJson(content.Load(name));
  });
}

// Feedback hook sets (sounds, particles and animators hooked to characters and world objects).
FuzzResult RunHooks(std::string_view input) {
  const std::string name = "fuzz_hooks.json";
  const fs::path folder = Sandbox::Get().With(name, input);
  return Guard(name, [&] {
    platform::Content content(folder);
    (void)ReadHookSets(content.Load(name), content, nullptr);
  });
}

// Plays a script into an input for the frames its events name (at most a few seconds' worth).
void Play(const platform::InputScript& script) {
  platform::Input in;
  in.SetScreenSize({720.0f, 1280.0f});
  platform::InputScriptPlayer player(script);
  for (uint64_t frame = 1; frame <= 600 && !player.Finished(); ++frame) {
    in.BeginFrame();
    player.Apply(in, frame, static_cast<double>(frame) / 60.0);
  }
}

// An input script, parsed from a file and played.
FuzzResult RunInput(std::string_view input) {
  const std::string name = "fuzz_input.json";
  const fs::path file = Sandbox::Get().File(name, input);
  return Guard(file.string(), [&] { Play(platform::InputScript::Load(file)); });
}

// A replay file, loaded, applied to the options and played.
FuzzResult RunReplay(std::string_view input) {
  const std::string name = "fuzz_replay.json";
  const fs::path file = Sandbox::Get().File(name, input);
  return Guard(file.string(), [&] {
    const app::Recording recording = app::LoadRecording(file);
    app::Options options;
    app::ApplyRecordingOptions(recording, options);
    Play(recording.script);
  });
}

// An events file, printed by the events inspector in both forms: it must print every row or refuse the
// file with one message, and every line it prints as JSON must be JSON.
FuzzResult RunEvents(std::string_view input) {
  const std::string name = "events.db";
  const fs::path folder = Sandbox::Get().With(name, input);
  FuzzResult result = FuzzResult::Accepted;
  for (const bool json : {true, false}) {
    app::Options options;
    options.dataDir = folder.string();
    options.json = json;
    std::ostringstream out, err;
    int status = 0;
    try {
      status = app::RunEvents(options, out, err);
    } catch (const std::exception& e) {
      throw FuzzFinding(std::string("the events inspector threw ") + typeid(e).name() + ": " + e.what());
    }
    if (status == 1) {
      if (err.str().find("emberfrost: events: ") != 0 || !out.str().empty())
        throw FuzzFinding("a refused events file without its one message: " + err.str());
      result = FuzzResult::Refused;
      continue;
    }
    if (status != 0) throw FuzzFinding("unexpected exit status " + std::to_string(status));
    if (!json) continue;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
      if (nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false).is_discarded())
        throw FuzzFinding("the inspector printed a line that is not JSON: " + line.substr(0, 200));
  }
  return result;
}

// The command line: the input's NUL-separated parts are the arguments after the program's name.
FuzzResult RunOptions(std::string_view input) {
  std::vector<std::string> args{"emberfrost"};
  size_t start = 0;
  while (start <= input.size() && args.size() < 64) {
    const size_t end = std::min(input.find('\0', start), input.size());
    args.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  app::Options options;
  std::optional<int> status;
  try {
    status = app::ParseOptions(static_cast<int>(args.size()), argv.data(), options);
  } catch (const std::exception& e) {
    throw FuzzFinding(std::string("the command line escaped its parser with ") + typeid(e).name() + ": " + e.what());
  }
  if (status && *status != 0 && *status != 2) throw FuzzFinding("unexpected exit status " + std::to_string(*status));
  return status ? FuzzResult::Refused : FuzzResult::Accepted;
}

// The navigation mesh store: the input is a packed Detour tile, put into a whole, checksummed store file
// of this build for a small arena (the part no one but the game should be able to write), then read
// as a later process reads it. A refused tile must leave a built mesh; an accepted one is queried the
// way agents query it (nearest polygon, path, straight path, ray, moves along the surface, heights).
struct NavArena {
  platform::NavBuildInput input;
  std::shared_ptr<const platform::NavMeshData> built;
  std::unique_ptr<emberfrost::testing::TempDir> dir;
};

platform::NavBox NavBoxAt(glm::vec3 centre, glm::vec3 size) {
  platform::NavBox b;
  b.world = glm::translate(glm::mat4(1.0f), centre);
  b.halfExtents = size * 0.5f;
  return b;
}

NavArena& FuzzNavArena() {
  static NavArena arena = [] {
    NavArena a;
    a.input.walkable.push_back(NavBoxAt({5, -0.1f, 5}, {10, 0.2f, 10}));
    a.input.obstacles.push_back(NavBoxAt({5, 1, 3}, {2, 2, 6}));
    a.dir = std::make_unique<emberfrost::testing::TempDir>("emberfrost-fuzz-nav",
                                                           std::initializer_list<fs::path>{"/dev/shm"});
    platform::NavMeshCache::SetFolder({});
    std::string error;
    a.built = platform::NavMeshCache::Get(a.input, &error);
    if (!a.built) throw std::runtime_error("fuzz: the navigation arena does not build: " + error);
    return a;
  }();
  return arena;
}

void QueryNavMesh(const dtNavMesh* mesh) {
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (!query) throw std::runtime_error("fuzz: no navigation query");
  struct Free {
    dtNavMeshQuery* q;
    ~Free() { dtFreeNavMeshQuery(q); }
  } free{query};
  if (dtStatusFailed(query->init(mesh, 256))) return;
  dtQueryFilter filter;
  const float extents[3] = {2, 2, 2};
  const float points[][3] = {{1, 0, 1}, {9, 0, 1}, {5, 0, 9}, {1, 0, 9}, {5, 0, 5}, {-3, 0, 20}};
  dtPolyRef refs[6] = {};
  float nearest[6][3] = {};
  for (int i = 0; i < 6; ++i) query->findNearestPoly(points[i], extents, &filter, &refs[i], nearest[i]);
  for (int i = 0; i < 6; ++i) {
    if (!refs[i]) continue;
    float h = 0, closest[3];
    bool over = false;
    query->getPolyHeight(refs[i], nearest[i], &h);
    query->closestPointOnPoly(refs[i], points[i], closest, &over);
    float wall = 0, hit[3], normal[3];
    query->findDistanceToWall(refs[i], nearest[i], 3.0f, &filter, &wall, hit, normal);
    const int j = (i + 1) % 6;
    if (!refs[j]) continue;
    dtPolyRef path[64];
    int count = 0;
    query->findPath(refs[i], refs[j], nearest[i], nearest[j], &filter, path, &count, 64);
    if (count > 0) {
      float straight[64 * 3];
      unsigned char flags[64];
      dtPolyRef straightRefs[64];
      int straightCount = 0;
      query->findStraightPath(nearest[i], nearest[j], path, count, straight, flags, straightRefs, &straightCount, 64);
    }
    float t = 0, rayNormal[3];
    dtPolyRef visited[32];
    int visitedCount = 0;
    query->raycast(refs[i], nearest[i], points[j], &filter, &t, rayNormal, visited, &visitedCount, 32);
    float moved[3];
    query->moveAlongSurface(refs[i], nearest[i], points[j], &filter, moved, visited, &visitedCount, 32);
  }
}

FuzzResult RunNavCache(std::string_view input) {
  NavArena& arena = FuzzNavArena();
  platform::NavMeshCache::Clear();
  platform::NavMeshCache::SetFolder(arena.dir->Path() / "meshes");
  struct Unset {
    ~Unset() {
      platform::NavMeshCache::SetFolder({});
      platform::NavMeshCache::Clear();
    }
  } unset;
  const std::vector<unsigned char> tile(input.begin(), input.end());
  const std::vector<unsigned char> file = platform::NavMeshCache::ForgeFile(arena.input, *arena.built, tile);
  const fs::path path = platform::NavMeshCache::FileOf(arena.input);
  fs::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) throw std::runtime_error("fuzz: cannot write " + path.string());
  }
  const uint64_t loads = platform::NavMeshCache::Loads();
  std::string error;
  const auto mesh = platform::NavMeshCache::Get(arena.input, &error);
  if (!mesh) throw FuzzFinding("no mesh after a store file was read: " + error);
  QueryNavMesh(mesh->Detour());
  if (platform::NavMeshCache::Loads() == loads) {
    if (mesh->PackedData() != arena.built->PackedData()) throw FuzzFinding("a refused tile was not built anew");
    return FuzzResult::Refused;
  }
  return FuzzResult::Accepted;
}

std::vector<std::string> NavCacheSeeds() {
  const std::vector<unsigned char> tile = FuzzNavArena().built->PackedData();
  return {std::string(tile.begin(), tile.end())};
}

const std::array<FuzzTarget, 14> kTargets = {{
    {"levels", RunLevels},
    {"templates", RunTemplates},
    {"tuning", RunTuning},
    {"catalogue", RunCatalogue},
    {"skins", RunSkins},
    {"trails", RunTrails},
    {"sounds", RunSounds},
    {"anim", RunAnim},
    {"hooks", RunHooks},
    {"input", RunInput},
    {"replay", RunReplay},
    {"options", RunOptions},
    {"events", RunEvents},
    {"navcache", RunNavCache, NavCacheSeeds},
}};

}  // namespace

std::span<const FuzzTarget> FuzzTargets() {
  Quiet();
  return kTargets;
}

const FuzzTarget* FindFuzzTarget(std::string_view name) {
  Quiet();
  for (const FuzzTarget& t : kTargets)
    if (t.name == name) return &t;
  return nullptr;
}

void SetFuzzContentRoot(std::string root) { ContentRoot() = std::move(root); }

}  // namespace emberfrost::fuzz
