#include "platform/content/Content.h"
#include "platform/runtime/Printable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;
using nlohmann::json;

namespace platform {

// --- ContentError ----------------------------------------------------------------------------------

ContentError::ContentError(std::string file, std::string path, std::string reason)
    : file_(std::move(file)), path_(std::move(path)), reason_(std::move(reason)) {
  // The parts come from files: printed, they must not run for pages nor drive the terminal.
  message_ = path_.empty() ? Printable(file_) + ": " + Printable(reason_)
                           : Printable(file_) + ": " + Printable(path_) + ": " + Printable(reason_);
}

namespace content_detail {

// The shortest text that reads back as `value`.
std::string Describe(double value) {
  // Ample for either branch: 17 significant digits plus sign, point and exponent stay well under
  // 64 characters.
  char buffer[64];
#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
  // to_chars writes no terminating NUL, so the string is built from the range it filled.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
#else
  // libc++ before 14 has no floating-point to_chars: the fewest significant digits that read back.
  for (int digits = 1; digits <= 17; ++digits) {
    // Seventeen significant digits are enough to restore a double, so the loop ends with an exact
    // text; 0.5 already stops at one digit. NaN never equals itself and needs its own way out.
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    if (std::strtod(buffer, nullptr) == value || std::isnan(value)) break;
  }
  return buffer;
#endif
}

std::string Describe(int64_t value) { return std::to_string(value); }

}  // namespace content_detail

namespace {

std::string Quote(std::string_view text) {
  std::string result = "\"";
  result += text;
  result += '"';
  return result;
}

// What a value is, for "expected ..., found <this>".
std::string Found(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case json::value_t::number_integer: return content_detail::Describe(value.get<int64_t>());
    case json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
    case json::value_t::number_float: return content_detail::Describe(value.get<double>());
    case json::value_t::string: {
      const std::string& text = value.get_ref<const std::string&>();
      return text.size() <= 40 ? "the string " + Quote(text) : "a string";
    }
    case json::value_t::array: return "an array of " + std::to_string(value.size());
    case json::value_t::object: return "an object";
    case json::value_t::binary:
    case json::value_t::discarded: break;
  }
  return "something else";
}

// JSON-pointer escaping of one path segment.
std::string Segment(std::string_view key) {
  // Both characters are replaced in a single pass, so the '~' of a fresh "~1" is not escaped
  // again: "a/b~c" becomes "a~1b~0c".
  std::string result;
  for (char c : key) {
    if (c == '~')
      result += "~0";
    else if (c == '/')
      result += "~1";
    else
      result += c;
  }
  return result;
}

// 1-based line and column of the character at byte `offset` (0-based).
std::pair<size_t, size_t> LineAndColumn(std::string_view text, size_t offset) {
  // An offset past the end is taken as the end, so an error at the end of the text still gets a
  // position.
  offset = std::min(offset, text.size());
  size_t line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return {line, offset - lineStart + 1};
}

// The part of a parse error message after the library's own prefix and position.
std::string ParseReason(const json::parse_error& error) {
  std::string_view message = error.what();
  // The bracketed prefix spells it "parse_error" with an underscore, so this search skips it and
  // finds the sentence with the position. If the wording doesn't match, the message is kept whole.
  const size_t start = message.find("parse error");
  if (start != std::string_view::npos) {
    const size_t colon = message.find(": ", start);
    if (colon != std::string_view::npos) message.remove_prefix(colon + 2);
  }
  return std::string(message);
}

// The parser reports a number too large for a double ("1e400") as out_of_range, without a position:
// the position is that of the literal it names.
std::string OverflowReason(const std::string& text, const json::exception& error) {
  std::string_view message = error.what();
  const size_t bracket = message.find("] ");
  if (bracket != std::string_view::npos) message.remove_prefix(bracket + 2);
  const size_t open = message.find('\'');
  const size_t close = message.rfind('\'');
  // With no quotes, a single quote or an empty literal there is nothing to search for, and the
  // message goes out without a position.
  if (open != std::string_view::npos && close > open + 1) {
    const size_t at = text.find(message.substr(open + 1, close - open - 1));
    if (at != std::string::npos) {
      const auto [line, column] = LineAndColumn(text, at);
      return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + std::string(message);
    }
  }
  return std::string(message);
}

// Finds the first member name that appears twice in one object (the parser would silently keep the
// last), and where it is.
class DuplicateFinder {
 public:
  bool operator()(int /*depth*/, json::parse_event_t event, const json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start: frames_.push_back(Frame{true, 0, {}, {}}); break;
      case json::parse_event_t::array_start: frames_.push_back(Frame{false, 0, {}, {}}); break;
      case json::parse_event_t::key: {
        Frame& top = frames_.back();
        top.key = parsed.get<std::string>();
        if (!top.keys.insert(top.key).second && !duplicate_) duplicate_ = Path();
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        frames_.pop_back();
        Completed();
        break;
      case json::parse_event_t::value: Completed(); break;
    }
    return true;
  }
  const std::optional<std::string>& Duplicate() const { return duplicate_; }

 private:
  struct Frame {
    bool object;
    // Position of the element being read; used for arrays only.
    size_t index = 0;
    // Member being read; used for objects only.
    std::string key;
    std::set<std::string> keys;
  };
  // Moves an enclosing array on to its next element. Objects need nothing here, as their next key
  // event sets the place, and at the top level no frame is left.
  void Completed() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
  }
  // Joins the open frames from the outside in. For {"a":[1,{"b":1,"b":2}]} the frames hold key a,
  // index 1 and key b, giving "/a/1/b".
  std::string Path() const {
    std::string path;
    for (const Frame& frame : frames_) path += "/" + (frame.object ? Segment(frame.key) : std::to_string(frame.index));
    return path;
  }

  std::vector<Frame> frames_;
  std::optional<std::string> duplicate_;
};

}  // namespace

// Malformed text throws the library's exception, while a repeated name is only reported through
// `duplicate`, with `out` filled all the same. The caller must check it.
void ParseJsonStrict(std::string_view text, json& out, std::optional<std::string>& duplicate) {
  DuplicateFinder duplicates;
  // std::ref is needed because the parser takes its callback by value: a copy would collect the
  // duplicate and this object would stay empty.
  out = json::parse(text.begin(), text.end(), std::ref(duplicates));
  duplicate = duplicates.Duplicate();
}

// Returns nothing when the value is allowed, else the reason to report.
std::optional<std::string> OneOf::operator()(const std::string& value) const {
  if (std::find(options_.begin(), options_.end(), value) != options_.end()) return std::nullopt;
  std::string reason = "expected one of ";
  for (size_t i = 0; i < options_.size(); ++i) reason += (i ? ", " : "") + Quote(options_[i]);
  return reason + ", found " + Quote(value);
}

// --- JsonCursor ------------------------------------------------------------------------------------

JsonCursor::JsonCursor(const json& value, std::shared_ptr<const std::string> file, std::string path)
    : value_(&value), file_(std::move(file)), path_(std::move(path)) {}

// Builds the error without throwing it, so a caller can throw it itself. The document's root has
// an empty path, shown as "/".
ContentError JsonCursor::Error(std::string_view reason) const {
  return ContentError(*file_, path_.empty() ? "/" : path_, std::string(reason));
}

void JsonCursor::Fail(std::string_view reason) const { throw Error(reason); }

bool JsonCursor::IsNull() const { return value_->is_null(); }
bool JsonCursor::IsObject() const { return value_->is_object(); }
bool JsonCursor::IsArray() const { return value_->is_array(); }

// A member whose value is null counts as present. On anything but an object this throws, as Find
// does.
bool JsonCursor::Has(std::string_view key) const { return Find(key).has_value(); }

// Absence is an ordinary result here, but asking a non-object for a member is an error in the file
// and throws.
std::optional<JsonCursor> JsonCursor::Find(std::string_view key) const {
  if (!value_->is_object()) Fail("expected an object, found " + Found(*value_));
  const auto it = value_->find(key);
  if (it == value_->end()) return std::nullopt;
  return JsonCursor(*it, file_, path_ + "/" + Segment(key));
}

JsonCursor JsonCursor::operator[](std::string_view key) const {
  std::optional<JsonCursor> member = Find(key);
  // The path names the absent member itself, not the object that lacks it.
  if (!member) throw ContentError(*file_, path_ + "/" + Segment(key), "missing field");
  return *member;
}

// Each member's cursor carries its own path, so an error found later still points at that member.
// An empty object gives an empty list.
std::vector<std::pair<std::string, JsonCursor>> JsonCursor::Members() const {
  if (!value_->is_object()) Fail("expected an object, found " + Found(*value_));
  std::vector<std::pair<std::string, JsonCursor>> members;
  members.reserve(value_->size());
  for (auto it = value_->begin(); it != value_->end(); ++it)
    members.emplace_back(it.key(), JsonCursor(it.value(), file_, path_ + "/" + Segment(it.key())));
  return members;
}

// Fails at the first member not listed, on that member's own path, which catches misspelt optional
// fields that would otherwise be ignored. The known names are joined only when there is something
// to report.
void JsonCursor::ExpectOnly(std::initializer_list<std::string_view> keys) const {
  for (const auto& [key, member] : Members()) {
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    std::string known;
    for (std::string_view k : keys) known += (known.empty() ? "" : ", ") + std::string(k);
    member.Fail("unknown field (known fields: " + known + ")");
  }
}

size_t JsonCursor::Size() const {
  if (!value_->is_array()) Fail("expected an array, found " + Found(*value_));
  return value_->size();
}

// Size also rejects anything that is not an array. An index equal to the size already fails: an
// array of 3 takes 0 to 2.
JsonCursor JsonCursor::At(size_t index) const {
  if (index >= Size()) Fail("expected an element at index " + std::to_string(index) + ", found " + Found(*value_));
  return JsonCursor((*value_)[index], file_, path_ + "/" + std::to_string(index));
}

std::vector<JsonCursor> JsonCursor::Elements() const {
  const size_t size = Size();
  std::vector<JsonCursor> elements;
  elements.reserve(size);
  for (size_t i = 0; i < size; ++i) elements.emplace_back((*value_)[i], file_, path_ + "/" + std::to_string(i));
  return elements;
}

template <>
bool JsonCursor::As<bool>() const {
  if (!value_->is_boolean()) Fail("expected true or false, found " + Found(*value_));
  return value_->get<bool>();
}

// Accepts the library's three number forms as long as the value is whole and fits.
template <>
int64_t JsonCursor::As<int64_t>() const {
  // is_number_integer is also true for unsigned values, so these are excluded here and get their
  // range check below.
  if (value_->is_number_integer() && !value_->is_number_unsigned()) return value_->get<int64_t>();
  if (value_->is_number_unsigned()) {
    const uint64_t value = value_->get<uint64_t>();
    if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(value);
    Fail("expected a 64-bit integer, found " + Found(*value_));
  }
  if (value_->is_number_float()) {
    // 3.0 is an integer; 3.5 is not.
    const double value = value_->get<double>();
    // The bounds lie just inside the 64-bit limit of about 9.223e18, since casting a double beyond
    // it is undefined. They also turn away infinities, which trunc leaves equal to themselves.
    if (std::trunc(value) == value && value >= -9.2e18 && value <= 9.2e18) return static_cast<int64_t>(value);
  }
  Fail("expected an integer, found " + Found(*value_));
}

// Goes through the 64-bit reading, so 3.0 is accepted here too, while 3000000000 passes that step
// and fails the narrower range.
template <>
int JsonCursor::As<int>() const {
  const int64_t value = As<int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    Fail("expected a 32-bit integer, found " + Found(*value_));
  return static_cast<int>(value);
}

// Integers are accepted as well; those beyond 2^53 may be rounded to the nearest double.
template <>
double JsonCursor::As<double>() const {
  if (!value_->is_number()) Fail("expected a number, found " + Found(*value_));
  return value_->get<double>();
}

// The range is checked while the value is still a double, because converting one outside float's
// range is undefined: 1e39 fails here. Digits beyond float's precision are rounded without an
// error.
template <>
float JsonCursor::As<float>() const {
  const double value = As<double>();
  if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
    Fail("expected a number within float range, found " + Found(*value_));
  return static_cast<float>(value);
}

template <>
std::string JsonCursor::As<std::string>() const {
  if (!value_->is_string()) Fail("expected a string, found " + Found(*value_));
  return value_->get<std::string>();
}

namespace {

template <typename Vec>
Vec ReadVector(const JsonCursor& cursor) {
  constexpr int n = Vec::length();
  // Indexed by the number of components, so the first two entries are fillers; the vectors read
  // below have 2 to 4.
  static const char* const kShapes[] = {"", "", "[x, y]", "[x, y, z]", "[x, y, z, w]"};
  if (!cursor.IsArray() || cursor.Size() != static_cast<size_t>(n))
    cursor.Fail(std::string("expected ") + kShapes[n] + " (an array of " + std::to_string(n) + " numbers), found " +
                Found(cursor.Json()));
  Vec result;
  // Reading through At gives each component its own path, so a bad y is reported at ".../1" rather
  // than at the whole array.
  for (int i = 0; i < n; ++i) result[i] = cursor.At(static_cast<size_t>(i)).As<float>();
  return result;
}

}  // namespace

template <>
glm::vec2 JsonCursor::As<glm::vec2>() const {
  return ReadVector<glm::vec2>(*this);
}
template <>
glm::vec3 JsonCursor::As<glm::vec3>() const {
  return ReadVector<glm::vec3>(*this);
}
template <>
glm::vec4 JsonCursor::As<glm::vec4>() const {
  return ReadVector<glm::vec4>(*this);
}

// --- Content ---------------------------------------------------------------------------------------

struct Content::Document {
  json value;
  // Shared with the cursors, so they can still name the file in an error without copying its name.
  std::shared_ptr<const std::string> file;
};

namespace {

// Files parsed so far in this process, by where they were read and as what they were shown: a later
// engine reading the same text again takes the parsed document instead of parsing it anew.
struct ParsedFile {
  // Kept whole, so a lookup compares the actual content rather than a time stamp or hash.
  std::string text;
  // Held without its type; LoadNormalised casts it back, so nothing but a Content::Document may be
  // stored here.
  std::shared_ptr<const void> document;  // a Content::Document
};
struct ParsedFiles {
  // Guards byPlace, which all Content objects in the process share.
  std::mutex mutex;
  std::unordered_map<std::string, ParsedFile> byPlace;
};
ParsedFiles& SharedParsedFiles() {
  static ParsedFiles files;
  return files;
}
// Emptying the record frees only documents no one else holds; those in a Content's cache live on
// through their shared pointers.
constexpr size_t kParsedFilesKept = 512;  // beyond this the record starts afresh

}  // namespace

Content::Content(fs::path root) : root_(std::move(root)) {
  // With an error code, a folder that can't be examined ends in the same ContentError instead of a
  // filesystem exception.
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) throw ContentError(root_.string(), "", "content folder not found");
}

Content::~Content() = default;

fs::path Content::ResolveRoot(const std::optional<std::string>& cliDir, const fs::path& executable) {
  if (cliDir && !cliDir->empty()) return fs::path(*cliDir);
  const fs::path beside = executable.parent_path() / "content";
  const fs::path installed = executable.parent_path().parent_path() / "share" / "emberfrost";
  std::error_code ec;
  if (fs::is_directory(beside, ec)) return beside;
  if (fs::is_directory(installed, ec)) return installed;
  throw ContentError(beside.string(), "",
                     "content folder not found (nor " + installed.string() + "); --content DIR names another");
}

fs::path Content::ResolveRoot(const std::optional<std::string>& cliDir) {
  if (cliDir && !cliDir->empty()) return fs::path(*cliDir);
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::path("content");  // no /proc (the browser): the preloaded content/ folder
  return ResolveRoot(cliDir, executable);
}

// Returns the problem, or nothing on success, so a result that tests true means the name was
// refused. `normalised` is written only on success. Different spellings end as one cache key:
// "a/./b//../c" becomes "a/c".
std::optional<std::string> Content::Normalise(std::string_view name, std::string& normalised) {
  if (name.empty()) return "empty content name";
  // The name itself is left out of this message because of the NUL in it.
  if (name.find('\0') != std::string_view::npos) return "content name " + Quote("...") + " holds a NUL character";
  if (name.find('\\') != std::string_view::npos) return "content name " + Quote(name) + " uses '\\'; use '/'";
  if (name.front() == '/')
    return "content name " + Quote(name) + " is absolute; names are relative to the content folder";
  std::vector<std::string_view> parts;
  size_t start = 0;
  // A name ending in '/' runs one more round with an empty part, which is skipped. At the last
  // part find returns npos, min cuts it to the size, and start then passes the end.
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      // ".." may undo only parts given earlier in the name: "a/../b" is accepted, "a/../../b" is
      // refused at the second "..".
      if (parts.empty()) return "content name " + Quote(name) + " leaves the content folder";
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  if (parts.empty()) return "content name " + Quote(name) + " names the content folder itself";
  normalised.clear();
  for (std::string_view part : parts) {
    if (!normalised.empty()) normalised += '/';
    normalised += part;
  }
  return std::nullopt;
}

// Works on the name alone; the file need not exist.
fs::path Content::Resolve(std::string_view name) const {
  std::string normalised;
  if (std::optional<std::string> problem = Normalise(name, normalised))
    throw ContentError(root_.string(), "", *problem);
  return root_ / normalised;
}

bool Content::Exists(std::string_view name) const {
  std::string normalised;
  // A name that can't be normalised counts as not existing, where Resolve and Load would throw.
  if (Normalise(name, normalised)) return false;
  std::error_code ec;
  return fs::is_regular_file(root_ / normalised, ec);
}

std::string Content::Shown(const std::string& normalised) const { return (root_ / normalised).string(); }

JsonCursor Content::Load(std::string_view name) {
  std::string normalised;
  if (std::optional<std::string> problem = Normalise(name, normalised))
    throw ContentError(root_.string(), "", *problem);
  return LoadNormalised(normalised, nullptr);
}

// For a name written in another content file: a bad name or a missing file is then reported at the
// field that holds it.
JsonCursor Content::Load(const JsonCursor& nameField) {
  const std::string name = nameField.As<std::string>();
  std::string normalised;
  if (std::optional<std::string> problem = Normalise(name, normalised)) nameField.Fail(*problem);
  return LoadNormalised(normalised, &nameField);
}

JsonCursor Content::LoadNormalised(const std::string& normalised, const JsonCursor* referrer) {
  if (readLog_) readLog_->push_back(normalised);
  if (const auto it = cache_.find(normalised); it != cache_.end())
    return JsonCursor(it->second->value, it->second->file, "");

  const fs::path path = root_ / normalised;
  const std::string shown = Shown(normalised);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    // A missing file that another file names is that file's error.
    if (referrer) referrer->Fail("content file " + Quote(normalised) + " not found (looked for " + shown + ")");
    throw ContentError(shown, "", "file not found");
  }
  if (!fs::is_regular_file(status)) throw ContentError(shown, "", "is not a regular file");
  const auto tooLarge = [&](std::uintmax_t bytes) {
    return ContentError(
        shown, "",
        "is " + std::to_string(bytes) + " bytes; a content file may have at most " + std::to_string(kMaxFileBytes));
  };
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > kMaxFileBytes) throw tooLarge(size);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(shown, "", "cannot be read");
  // No more than the limit and one byte is read, should the file grow meanwhile. The buffer grows from the
  // size the file had a moment ago, so that a small file costs no more than its own bytes.
  std::string text;
  size_t chunk = ec ? size_t{4096} : static_cast<size_t>(size) + 1;
  while (text.size() <= kMaxFileBytes) {
    const size_t have = text.size();
    const size_t want = std::min(chunk, static_cast<size_t>(kMaxFileBytes) + 1 - have);
    text.resize(have + want);
    in.read(text.data() + have, static_cast<std::streamsize>(want));
    if (in.bad()) throw ContentError(shown, "", "cannot be read");
    text.resize(have + static_cast<size_t>(in.gcount()));
    if (!in) break;  // the end of the file
    chunk = std::max(chunk, size_t{4096});
  }
  if (text.size() > kMaxFileBytes) throw tooLarge(text.size());

  // The same text at the same place, parsed before in this process: the same document.
  const std::string place = path.string() + '\n' + shown;
  ParsedFiles& parsed = SharedParsedFiles();
  {
    std::lock_guard lock(parsed.mutex);
    const auto it = parsed.byPlace.find(place);
    if (it != parsed.byPlace.end() && it->second.text == text) {
      auto document = std::static_pointer_cast<const Document>(it->second.document);
      cache_.emplace(normalised, document);
      return JsonCursor(document->value, document->file, "");
    }
  }

  auto document = std::make_shared<Document>();
  document->file = std::make_shared<const std::string>(shown);
  std::optional<std::string> duplicate;
  try {
    ParseJsonStrict(text, document->value, duplicate);
  } catch (const json::parse_error& error) {
    // The library reports the 1-based index of the last character it read.
    const size_t offset = error.byte > 0 ? error.byte - 1 : 0;
    const auto [line, column] = LineAndColumn(text, offset);
    throw ContentError(
        shown, "", "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + ParseReason(error));
  } catch (const json::exception& error) {
    throw ContentError(shown, "", OverflowReason(text, error));
  }
  if (duplicate) throw ContentError(shown, *duplicate, "field appears twice in one object");
  {
    std::lock_guard lock(parsed.mutex);
    if (parsed.byPlace.size() >= kParsedFilesKept) parsed.byPlace.clear();
    parsed.byPlace[place] = ParsedFile{text, document};
  }
  const Document& stored = *document;
  cache_.emplace(normalised, std::move(document));
  return JsonCursor(stored.value, stored.file, "");
}

// Returns a share of the loaded document: holding it keeps cursors into that document valid. Load
// comes first to fill the cache and to throw for a bad name or file, so Normalise can't fail
// afterwards.
std::shared_ptr<const void> Content::Token(std::string_view name) {
  Load(name);
  std::string normalised;
  Normalise(name, normalised);
  const auto it = cache_.find(normalised);
  return it == cache_.end() ? nullptr : std::shared_ptr<const void>(it->second);
}

// Lists the regular files directly in the folder whose names end in `extension`, as names that
// Load accepts; subfolders are not entered. A folder that can't be opened gives an empty list,
// while a bad folder name throws.
std::vector<std::string> Content::List(std::string_view folder, std::string_view extension) const {
  std::string normalised;
  if (std::optional<std::string> problem = Normalise(folder, normalised))
    throw ContentError(root_.string(), "", *problem);
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(root_ / normalised, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    // The length test comes first, as the subtraction in the suffix comparison would wrap for a
    // name shorter than the extension.
    if (!it->is_regular_file(ec) || file.size() < extension.size() ||
        file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
      continue;
    names.push_back(normalised + "/" + file);
  }
  // Directory order is unspecified; sorting makes the result the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

// Makes the next Load read the disk again. The process-wide record stays, so unchanged text can
// give back the same document. Cursors handed out earlier remain usable only while that record or
// a Token still holds their document.
void Content::ClearCache() { cache_.clear(); }

}  // namespace platform
