#include "tools/TestScenes.h"

#include "characters/CharacterTemplate.h"
#include "characters/SkinData.h"
#include "platform/camera/CameraSystem.h"
#include "platform/content/Content.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Renderable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "tools/NavMeshTester.h"
#include "tools/SkinTest.h"
#include "tools/ToolScreens.h"
#include "core/Looks.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace emberfrost {

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;

// Turns a missing service into an exception at once, so callers can hold a reference and need no
// null test of their own.
platform::Content& GetContent(platform::Engine& engine) {
  platform::Content* content = engine.GetService<platform::Content>();
  if (!content) throw std::logic_error("the engine has no content service");
  return *content;
}

platform::VirtualCamera& Camera(platform::Engine& engine, vec3 position, vec3 lookAt, float fieldOfView) {
  platform::GameObject& object = engine.CreateObject("Camera");
  object.GetTransform().SetPosition(position);
  // Comes after SetPosition, since the direction to the target depends on where the camera stands.
  object.GetTransform().LookAt(lookAt);
  auto& camera = object.AddComponent<platform::VirtualCamera>();
  camera.fieldOfView = fieldOfView;
  camera.priority = 10;
  return camera;
}

// Packs loose arguments into a PartSpec, whose other fields keep their defaults. The renderable is
// returned so that a caller can adjust it further, as the destination disc does with unlit.
platform::Renderable& Plate(platform::GameObject& parent, const std::string& name, platform::Shape shape, vec3 size,
                            vec3 offset, vec4 colour) {
  PartSpec part;
  part.name = name;
  part.shape = shape;
  part.size = size;
  part.offset = offset;
  part.colour = colour;
  return AddPart(parent, part);
}

platform::Canvas& ToolCanvas(platform::Engine& engine) {
  platform::GameObject& root = engine.CreateObject("Canvas");
  return root.AddComponent<platform::Canvas>();
}

// Turns its object slowly about the vertical axis, so every side of the model comes round.
class Turntable : public platform::Component {
 public:
  float degreesPerSecond = 30.0f;

 protected:
  void Update() override {
    platform::Transform& t = GetTransform();
    vec3 angles = t.LocalEulerAngles();
    // Scaled by the frame time, so the speed does not depend on the frame rate: 30 degrees per
    // second makes a full turn in 12 seconds.
    angles.y += degreesPerSecond * GetEngine().GetTime().DeltaTime();
    t.SetLocalEulerAngles(angles);
  }
};

// Shows the NavMeshTester's figures and a marker at the last clicked point.
class NavMeshReadout : public platform::Component {
 public:
  NavMeshTester* tester = nullptr;
  platform::Text* text = nullptr;
  platform::GameObject* marker = nullptr;

 protected:
  void LateUpdate() override {
    if (!tester) return;
    if (text) {
      char line[160];
      // snprintf cuts the text to the 160 bytes and terminates it, so very large figures shorten
      // the line instead of running past the array.
      std::snprintf(line, sizeof line, "speed %.2f m/s\nvelocity (%.2f, %.2f, %.2f)", tester->currentSpeed,
                    tester->currentVel.x, tester->currentVel.y, tester->currentVel.z);
      text->SetText(line);
    }
    // The marker starts hidden and appears with the first destination. Nothing here hides it
    // again, so it stays at the last clicked point when the agent no longer has a destination.
    if (marker && tester->agent && tester->agent->HasDestination()) {
      marker->SetActive(true);
      marker->GetTransform().SetPosition(tester->raycastHitPos);
    }
  }
};

// The colour is read without a default, while a material that omits emissive gets no glow. A new
// field must also be added to the ExpectOnly list, which names the accepted keys.
BodyMaterial ReadMaterial(const platform::JsonCursor& json) {
  json.ExpectOnly({"colour", "emissive"});
  BodyMaterial m;
  m.colour = json.Get<vec4>("colour");
  m.emissive = json.GetOr("emissive", vec3(0.0f));
  return m;
}

// The parts of every skin that `list` names, built on the model.
std::vector<platform::GameObject*> BuildCostume(platform::GameObject& model, const platform::JsonCursor& list,
                                                const SkinWardrobe& wardrobe, const ModelSkins& looks) {
  std::vector<platform::GameObject*> objects;
  for (const platform::JsonCursor& entry : list.Elements()) {
    const std::string name = entry.As<std::string>();
    const SkinLook* look = nullptr;
    for (const SkinLook& skin : wardrobe.skins)
      if (skin.name == name) look = &skin;
    if (!look) entry.Fail("names no skin of skins.json: \"" + name + "\"");
    for (const PartLook& part : look->parts) objects.push_back(&BuildPart(model, part, looks.headTop, looks.scale));
  }
  return objects;
}

// The title and nine buttons in three rows: materials, looks and skins.
void AddSkinTestButtons(platform::Engine& engine, SkinTest& rig) {
  platform::Canvas& canvas = ToolCanvas(engine);
  platform::Transform& t = canvas.GetTransform();
  tools::Label(engine, "Title", t, vec2(0.5f, 1.0f), vec2(0.0f, -90.0f), vec2(900.0f, 100.0f), "Skin test", 72.0f,
               vec4(1.0f, 0.8f, 0.35f, 1.0f))
      .bold = true;
  SkinTest* r = &rig;
  struct Entry {
    const char* label;
    std::function<void()> action;
    vec4 colour;
  };
  const vec4 material{0.35f, 0.45f, 0.62f, 1.0f};
  const vec4 look{0.78f, 0.36f, 0.16f, 1.0f};
  const vec4 skin{0.45f, 0.3f, 0.7f, 1.0f};
  const Entry entries[] = {
      {"Neutral", [r] { r->SetNeutralMaterial(); }, material},
      {"Fire", [r] { r->SetFireMaterial(); }, material},
      {"Ice", [r] { r->SetIceMaterial(); }, material},
      {"Fire Default", [r] { r->FireCharDefault(); }, look},
      {"Ice King", [r] { r->IceKingDefault(); }, look},
      {"Hide All", [r] { r->DisableAllObjects(); }, look},
      {"Demon", [r] { r->DemonSkin(); }, skin},
      {"Blues Bro", [r] { r->BluesBroSkin(); }, skin},
      {"Hippie", [r] { r->HippieSkin(); }, skin},
  };
  for (int i = 0; i < 9; ++i) {
    const float x = static_cast<float>(i % 3 - 1) * 340.0f;
    const float y = 520.0f - static_cast<float>(i / 3) * 150.0f;
    tools::TextButton(engine, std::string(entries[i].label) + "Button", t, vec2(0.5f, 0.0f), vec2(x, y),
                      vec2(310.0f, 120.0f), entries[i].label, entries[i].colour, entries[i].action, 44.0f);
  }
}

}  // namespace

void BuildSkinTestScene(platform::Engine& engine) {
  platform::Content& content = GetContent(engine);
  const platform::JsonCursor json = content.Load(kSkinTestFile);
  json.ExpectOnly({"model", "bodyPart", "SkinBluesBro", "SkinDemon", "SkinHippie", "FireMaterial", "IceMaterial",
                   "neutralMaterial"});
  const CharacterTemplate character = LoadCharacterTemplate(content, json.Get<std::string>("model"));
  const SkinWardrobe wardrobe = LoadSkinWardrobe(content);
  const ModelSkins& looks = character.kind == CharacterTemplate::Kind::King ? wardrobe.king : wardrobe.fire;

  platform::GameObject& stage = engine.CreateObject("Stage");
  Plate(stage, "Floor", platform::Shape::Cylinder, {5.0f, 0.2f, 5.0f}, {0.0f, -0.1f, 0.0f}, {0.33f, 0.5f, 0.3f, 1.0f});

  platform::GameObject& model = engine.CreateObject("Model");
  model.AddComponent<Turntable>();
  auto& rig = model.AddComponent<SkinTest>();
  const std::string bodyPart = json.Get<std::string>("bodyPart", platform::NotEmpty);
  for (const PartSpec& part : character.model) {
    platform::Renderable& renderable = AddPart(model, part);
    if (part.name == bodyPart) rig.charRenderer = &renderable;
  }
  if (!rig.charRenderer) json["bodyPart"].Fail("names no part of the model's \"model\" list: \"" + bodyPart + "\"");

  // The crown of the ice king look, placed on this model's head.
  platform::GameObject& crown = engine.CreateObject("IceKingCrown", &model.GetTransform());
  for (const PartLook& part : wardrobe.king.crown) BuildPart(crown, part, looks.headTop, looks.scale);
  rig.IceKingCrown = &crown;

  rig.SkinBluesBro = BuildCostume(model, json["SkinBluesBro"], wardrobe, looks);
  rig.SkinDemon = BuildCostume(model, json["SkinDemon"], wardrobe, looks);
  rig.SkinHippie = BuildCostume(model, json["SkinHippie"], wardrobe, looks);
  rig.FireMaterial = ReadMaterial(json["FireMaterial"]);
  rig.IceMaterial = ReadMaterial(json["IceMaterial"]);
  rig.neutralMaterial = ReadMaterial(json["neutralMaterial"]);
  rig.FireCharDefault();

  Camera(engine, {0.0f, 1.9f, 6.2f}, {0.0f, 0.35f, 0.0f}, 40.0f);
  AddSkinTestButtons(engine, rig);
}

void BuildNavMeshTesterScene(platform::Engine& engine) {
  platform::GameObject& arena = engine.CreateObject("Arena");
  auto& surface = arena.AddComponent<platform::NavMeshSurface>();
  surface.settings.agentRadius = 0.5f;

  constexpr float kSize = 20.0f;
  platform::GameObject& floor = engine.CreateObject("Floor", &arena.GetTransform());
  floor.GetTransform().SetPosition({0.0f, -0.1f, 0.0f});
  floor.AddComponent<platform::BoxCollider>(vec3(kSize, 0.2f, kSize), false);
  floor.AddComponent<platform::NavMeshSource>(platform::NavSourceKind::Walkable, vec3(kSize, 0.2f, kSize));
  Plate(floor, "Ground", platform::Shape::Box, {kSize, 0.2f, kSize}, vec3(0.0f), {0.36f, 0.55f, 0.32f, 1.0f});

  struct Block {
    vec3 position;
    vec3 size;
  };
  const Block blocks[] = {
      {{0.0f, 0.6f, 10.2f}, {kSize + 0.8f, 1.2f, 0.4f}}, {{0.0f, 0.6f, -10.2f}, {kSize + 0.8f, 1.2f, 0.4f}},
      {{10.2f, 0.6f, 0.0f}, {0.4f, 1.2f, kSize}},        {{-10.2f, 0.6f, 0.0f}, {0.4f, 1.2f, kSize}},
      {{-3.0f, 0.75f, 2.5f}, {6.0f, 1.5f, 1.0f}},        {{4.0f, 0.75f, -3.0f}, {1.0f, 1.5f, 7.0f}},
      {{-5.5f, 0.75f, -5.0f}, {2.0f, 1.5f, 2.0f}},
  };
  int index = 0;
  for (const Block& b : blocks) {
    platform::GameObject& block = engine.CreateObject("Block" + std::to_string(index++), &arena.GetTransform());
    block.GetTransform().SetPosition(b.position);
    block.AddComponent<platform::BoxCollider>(b.size, false);
    block.AddComponent<platform::NavMeshSource>(platform::NavSourceKind::Obstacle, b.size);
    Plate(block, "Look", platform::Shape::Box, b.size, vec3(0.0f), {0.62f, 0.58f, 0.55f, 1.0f});
  }
  surface.BuildNavMesh();

  platform::GameObject& walker = engine.CreateObject("Agent");
  walker.GetTransform().SetPosition({-6.0f, 0.0f, 6.0f});
  auto& agent = walker.AddComponent<platform::NavMeshAgent>();
  agent.speed = 5.0f;
  agent.acceleration = 20.0f;
  agent.radius = 0.45f;
  agent.height = 1.6f;
  Plate(walker, "Body", platform::Shape::Capsule, {0.8f, 1.6f, 0.8f}, {0.0f, 0.8f, 0.0f}, {0.96f, 0.45f, 0.16f, 1.0f});
  auto& tester = walker.AddComponent<NavMeshTester>();

  platform::GameObject& marker = engine.CreateObject("Destination");
  Plate(marker, "Disc", platform::Shape::Cylinder, {0.6f, 0.04f, 0.6f}, {0.0f, 0.02f, 0.0f}, {1.0f, 0.85f, 0.3f, 1.0f})
      .unlit = true;
  marker.SetActive(false);

  Camera(engine, {0.0f, 22.0f, -14.0f}, {0.0f, 0.0f, 0.5f}, 55.0f);

  platform::Canvas& canvas = ToolCanvas(engine);
  platform::Transform& t = canvas.GetTransform();
  tools::Label(engine, "Title", t, vec2(0.5f, 1.0f), vec2(0.0f, -90.0f), vec2(900.0f, 100.0f), "NavMesh tester", 72.0f,
               vec4(1.0f, 0.8f, 0.35f, 1.0f))
      .bold = true;
  tools::Label(engine, "Hint", t, vec2(0.5f, 1.0f), vec2(0.0f, -180.0f), vec2(900.0f, 60.0f),
               "Click the floor to send the agent", 44.0f, vec4(0.88f, 0.92f, 1.0f, 1.0f));
  platform::Text& readout = tools::Label(engine, "Readout", t, vec2(0.5f, 0.0f), vec2(0.0f, 160.0f),
                                         vec2(960.0f, 160.0f), "", 48.0f, vec4(1.0f));
  auto& view = engine.CreateObject("Readout").AddComponent<NavMeshReadout>();
  view.tester = &tester;
  view.text = &readout;
  view.marker = &marker;
}

void RegisterTestScenes(platform::Engine& engine) {
  engine.RegisterScene(kSkinTestScene, [](platform::Engine& e) { BuildSkinTestScene(e); });
  engine.RegisterScene(kNavMeshTesterScene, [](platform::Engine& e) { BuildNavMeshTesterScene(e); });
}

}  // namespace emberfrost
