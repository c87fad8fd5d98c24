#pragma once
// The developer tools' screens, laid out on the game's portrait canvas (1080 x 1920 reference): the admin
// panel (a card of labelled fields, the level list, save and close), and the small helpers the test
// scenes' button bars share.
#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace platform {
class Button;
class Engine;
class GameObject;
class Text;
class Transform;
}  // namespace platform

namespace emberfrost {

class AdminPanel;
class MapController;
struct GameData;

// The admin panel, hidden, as the last child of `canvasRoot` (over everything). Its object is what the
// screen controller's admin button shows.
AdminPanel& BuildAdminPanel(platform::Engine& engine, platform::Transform& canvasRoot, GameData& data,
                            MapController* mapController);

namespace tools {

// A rectangle anchored at one point of its parent.
platform::GameObject& Node(platform::Engine& engine, const std::string& name, platform::Transform& parent,
                           glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
platform::Text& Label(platform::Engine& engine, const std::string& name, platform::Transform& parent, glm::vec2 anchor,
                      glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize, glm::vec4 colour);
platform::Button& TextButton(platform::Engine& engine, const std::string& name, platform::Transform& parent,
                             glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& text,
                             glm::vec4 colour, std::function<void()> onClick, float fontSize = 40.0f);

}  // namespace tools
}  // namespace emberfrost
