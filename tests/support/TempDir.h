#pragma once
// The one scratch folder of the tests: a fresh directory of its own under the system's temporary folder
// ($TMPDIR, else /tmp), made unique by mkdtemp, and removed with everything in it when the object goes.
// No test uses a fixed name in the temporary folder, so parallel runs and other users never collide.
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace emberfrost::testing {

class TempDir {
 public:
  // `prefix` names the folder for whoever finds it ("<prefix>-XXXXXX").
  explicit TempDir(std::string_view prefix = "emberfrost-test") : TempDir(prefix, {}) {}

  // Tries the folders of `preferred` in turn (for example /dev/shm), then the temporary folder; a place
  // that exists but cannot be written is skipped.
  TempDir(std::string_view prefix, std::initializer_list<std::filesystem::path> preferred) {
    for (const std::filesystem::path& base : preferred)
      if (TryIn(base, prefix)) return;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec || !TryIn(base, prefix))
      throw std::runtime_error("cannot make a temporary folder in " + (ec ? std::string("$TMPDIR") : base.string()));
  }

  ~TempDir() { Remove(); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // Removes the folder now (also when a test left parts of it read-only).
  void Remove() {
    if (path_.empty()) return;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    std::filesystem::remove_all(path_, ec);
    path_.clear();
  }

 private:
  bool TryIn(const std::filesystem::path& base, std::string_view prefix) {
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return false;
    path_ = pattern;
    return true;
  }

  std::filesystem::path path_;
};

}  // namespace emberfrost::testing
