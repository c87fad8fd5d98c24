#pragma once
// Content: the game's read-only JSON files under one root folder (content/ beside the executable, or
// --content DIR), parsed once and read through JsonCursor, which knows where in which file it stands.
//
// Every problem with a content file is a ContentError naming the file, the JSON path (JSON-pointer style,
// "/candles/3/position") and what was wrong. Content errors are not handled where they are found: the
// executable catches ContentError once around everything, prints what() as one line on stderr and exits
// with status 2.
//
//   platform::Content content(platform::Content::ResolveRoot(cliContentDir));
//   platform::JsonCursor level = content.Load("levels/level_01.json");
//   float time = level.Get<float>("levelTime", platform::Positive);            // [s] > 0
//   for (platform::JsonCursor candle : level["candles"].Elements())
//     glm::vec3 at = candle.Get<glm::vec3>("position");
//
// Main thread only. Cursors point into the cache: they stay valid while their Content lives.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class ContentError : public std::exception {
 public:
  // `path` is empty when the whole file is at fault (missing, unreadable, not JSON).
  ContentError(std::string file, std::string path, std::string reason);

  const std::string& File() const noexcept { return file_; }
  const std::string& Path() const noexcept { return path_; }
  const std::string& Reason() const noexcept { return reason_; }
  // "<file>: <path>: <reason>", or "<file>: <reason>" without a path.
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string file_;
  std::string path_;
  std::string reason_;
  std::string message_;
};

namespace content_detail {
std::string Describe(double value);
std::string Describe(int64_t value);
inline std::string Describe(float value) { return Describe(static_cast<double>(value)); }
inline std::string Describe(int value) { return Describe(static_cast<int64_t>(value)); }
}  // namespace content_detail

// --- Checks: passed to As/Get/GetOr; each returns nothing when the value is fine, else the reason -----

struct PositiveCheck {
  template <typename T>
  std::optional<std::string> operator()(const T& value) const {
    if (value > T{}) return std::nullopt;
    return "expected a value > 0, found " + content_detail::Describe(value);
  }
};
inline constexpr PositiveCheck Positive{};

struct NonNegativeCheck {
  template <typename T>
  std::optional<std::string> operator()(const T& value) const {
    if (value >= T{}) return std::nullopt;
    return "expected a value >= 0, found " + content_detail::Describe(value);
  }
};
inline constexpr NonNegativeCheck NonNegative{};

// Both bounds included.
class InRange {
 public:
  constexpr InRange(double low, double high) : low_(low), high_(high) {}
  template <typename T>
  std::optional<std::string> operator()(const T& value) const {
    if (static_cast<double>(value) >= low_ && static_cast<double>(value) <= high_) return std::nullopt;
    return "expected a value in [" + content_detail::Describe(low_) + ", " + content_detail::Describe(high_) +
           "], found " + content_detail::Describe(value);
  }

 private:
  double low_;
  double high_;
};

// For strings and arrays.
struct NotEmptyCheck {
  template <typename T>
  std::optional<std::string> operator()(const T& value) const {
    if (!value.empty()) return std::nullopt;
    return "expected it not to be empty";
  }
};
inline constexpr NotEmptyCheck NotEmpty{};

// A string out of a fixed set.
class OneOf {
 public:
  OneOf(std::initializer_list<std::string_view> options) : options_(options.begin(), options.end()) {}
  std::optional<std::string> operator()(const std::string& value) const;

 private:
  std::vector<std::string> options_;
};

// --- Cursor ----------------------------------------------------------------------------------------

class JsonCursor {
 public:
  JsonCursor(const nlohmann::json& value, std::shared_ptr<const std::string> file, std::string path);

  const nlohmann::json& Json() const { return *value_; }
  const std::string& File() const { return *file_; }
  const std::string& Path() const { return path_; }  // "" at the document root

  // A ContentError at this value.
  [[noreturn]] void Fail(std::string_view reason) const;
  ContentError Error(std::string_view reason) const;

  bool IsNull() const;
  bool IsObject() const;
  bool IsArray() const;

  // Objects. Asking a member of anything but an object fails with "expected an object".
  bool Has(std::string_view key) const;
  JsonCursor operator[](std::string_view key) const;           // fails with "missing field" when absent
  std::optional<JsonCursor> Find(std::string_view key) const;  // nullopt when absent
  std::vector<std::pair<std::string, JsonCursor>> Members() const;
  // Fails at the first member whose name is not listed (catches misspelt optional fields).
  void ExpectOnly(std::initializer_list<std::string_view> keys) const;

  // Arrays. Asking an element of anything but an array fails with "expected an array".
  size_t Size() const;
  JsonCursor At(size_t index) const;
  std::vector<JsonCursor> Elements() const;

  // Values: bool, int, int64_t, float, double, std::string, glm::vec2/3/4 (from [x, y(, z(, w))]), and
  // std::vector of any of these.
  template <typename T>
  T As() const;
  template <typename T, typename Check>
  T As(const Check& check) const {
    T value = As<T>();
    if (std::optional<std::string> problem = check(value)) Fail(*problem);
    return value;
  }

  // A required member.
  template <typename T>
  T Get(std::string_view key) const {
    return (*this)[key].template As<T>();
  }
  template <typename T, typename Check>
  T Get(std::string_view key, const Check& check) const {
    return (*this)[key].template As<T>(check);
  }
  // An optional member: `fallback` when absent; a present member must still be right.
  template <typename T>
  T GetOr(std::string_view key, T fallback) const {
    std::optional<JsonCursor> member = Find(key);
    return member ? member->template As<T>() : std::move(fallback);
  }
  template <typename T, typename Check>
  T GetOr(std::string_view key, T fallback, const Check& check) const {
    std::optional<JsonCursor> member = Find(key);
    return member ? member->template As<T>(check) : std::move(fallback);
  }

 private:
  template <typename T>
  struct Reader;

  const nlohmann::json* value_;
  std::shared_ptr<const std::string> file_;
  std::string path_;
};

template <>
bool JsonCursor::As<bool>() const;
template <>
int JsonCursor::As<int>() const;
template <>
int64_t JsonCursor::As<int64_t>() const;
template <>
float JsonCursor::As<float>() const;
template <>
double JsonCursor::As<double>() const;
template <>
std::string JsonCursor::As<std::string>() const;
template <>
glm::vec2 JsonCursor::As<glm::vec2>() const;
template <>
glm::vec3 JsonCursor::As<glm::vec3>() const;
template <>
glm::vec4 JsonCursor::As<glm::vec4>() const;

template <typename T>
struct JsonCursor::Reader {
  static_assert(sizeof(T) == 0, "JsonCursor cannot read this type");
};
template <typename T>
struct JsonCursor::Reader<std::vector<T>> {
  static std::vector<T> Read(const JsonCursor& cursor) {
    std::vector<T> result;
    const size_t size = cursor.Size();
    result.reserve(size);
    for (size_t i = 0; i < size; ++i) result.push_back(cursor.At(i).template As<T>());
    return result;
  }
};
template <typename T>
T JsonCursor::As() const {
  return Reader<T>::Read(*this);
}

// Parses JSON text as the content loader does, where the parser alone would silently keep the last of
// two members of one name: `duplicate` receives the JSON path of the first such member (nullopt when
// there is none). The parser's own errors (nlohmann::json::exception) are thrown as they are.
void ParseJsonStrict(std::string_view text, nlohmann::json& out, std::optional<std::string>& duplicate);

// --- Content root ----------------------------------------------------------------------------------

class Content {
 public:
  // Fails with a ContentError when `root` is not a folder.
  explicit Content(std::filesystem::path root);
  ~Content();
  Content(const Content&) = delete;
  Content& operator=(const Content&) = delete;

  // `cliDir` (--content) when given; else content/ beside the running executable (a build tree), else
  // share/emberfrost/ of the prefix it is installed in (<prefix>/bin/emberfrost). Neither folder there:
  // a ContentError that names both.
  static std::filesystem::path ResolveRoot(const std::optional<std::string>& cliDir);
  // The same lookup for an executable at `executable` (an absolute path).
  static std::filesystem::path ResolveRoot(const std::optional<std::string>& cliDir,
                                           const std::filesystem::path& executable);

  const std::filesystem::path& Root() const { return root_; }

  // Content names are relative, '/'-separated paths inside the root ("levels/level_01.json"). They come
  // from files, so absolute names and names that climb out of the root with ".." are refused.
  std::filesystem::path Resolve(std::string_view name) const;
  bool Exists(std::string_view name) const;

  // The largest content file read: far above any the game ships (tens of kilobytes), low enough that a
  // file past it is refused at once instead of parsed for minutes.
  static constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

  // The parsed file, read and parsed on first use, then kept. A file past kMaxFileBytes is refused.
  JsonCursor Load(std::string_view name);
  // The file named by a string field of another file; a bad or missing name is reported at that field.
  JsonCursor Load(const JsonCursor& nameField);

  // The names of the files in `folder` ending in `extension` (".json"), sorted; [] when there is no such folder.
  std::vector<std::string> List(std::string_view folder, std::string_view extension) const;

  // Drops every parsed file; cursors obtained before are invalid afterwards.
  void ClearCache();

  // Loading again in a later Content: a file whose text is what it was when this process parsed it
  // before (at the same place) is not parsed again; its document is shared.
  //
  // While a log is set, every name loaded (first time or again) is appended to it, normalised.
  void SetReadLog(std::vector<std::string>* log) { readLog_ = log; }
  // The loaded file `name` as a token (loading it if need be): two Contents give equal tokens for a
  // name when both read the same text there. Throws as Load does.
  std::shared_ptr<const void> Token(std::string_view name);

 private:
  struct Document;
  // Checks a name and gives its normalised form, or the reason it is refused.
  static std::optional<std::string> Normalise(std::string_view name, std::string& normalised);
  std::string Shown(const std::string& normalised) const;
  JsonCursor LoadNormalised(const std::string& normalised, const JsonCursor* referrer);

  std::filesystem::path root_;
  std::unordered_map<std::string, std::shared_ptr<const Document>> cache_;
  std::vector<std::string>* readLog_ = nullptr;
};

}  // namespace platform
