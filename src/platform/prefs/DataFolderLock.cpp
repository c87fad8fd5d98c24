#include "platform/prefs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/file.h>
#endif

#include <cerrno>
#include <system_error>

namespace platform {

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Outcome DataFolderLock::Take(const std::filesystem::path& folder) {
#ifdef __EMSCRIPTEN__
  // A page has one tab's storage and no other process to share it with.
  (void)folder;
  return Outcome::NotLocked;
#else
  if (fd_ >= 0) return Outcome::Held;
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (!ec) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Outcome::NotLocked;
  int status;
  do {
    status = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  if (status != 0) {
    const bool elsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return elsewhere ? Outcome::HeldElsewhere : Outcome::NotLocked;
  }
  fd_ = fd;
  return Outcome::Held;
#endif
}

}  // namespace platform
