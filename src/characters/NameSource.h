#pragma once
// NameSource: the bot names shown over computer characters' heads (content/names.json, 81 distinct
// player-style handles of 3 to 26 letters, digits and spaces, none with a word of one side's, such as
// "frost" or "flame": a name shows over fire characters and ice kings alike). Read-only once loaded;
// loaded on first use from the engine's content service.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Content;
class Engine;
class Random;
}  // namespace platform

namespace emberfrost {

class NameSource {
 public:
  static constexpr int kNameCount = 81;
  static constexpr std::string_view kFile = "names.json";

  // Reads and checks content/names.json; a bad list is a ContentError naming the entry.
  static void Load(platform::Content& content);
  static bool IsLoaded();
  static const std::vector<std::string>& Names();

  // An entry drawn uniformly from the names not yet given in the engine's current scene, so no two
  // characters of one level share a name (one integer draw from 0 inclusive to the number left
  // exclusive; the first of a level draws from all 81). Loads the list from the engine's content
  // service first if needed.
  static std::string GetName(platform::Engine& engine);
  static std::string GetName(platform::Random& random);  // the list must be loaded

  // What is wrong with a list, or nothing.
  static std::optional<std::string> Problem(const std::vector<std::string>& names);
};

}  // namespace emberfrost
