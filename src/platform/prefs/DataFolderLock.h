#pragma once
// One game per data folder. Two games on one profile would each read it once at start and the last
// writer would win, losing the other's gold and levels; so a game holds this lock on its data folder
// for the whole run, and a second game on the same folder is told that another one is running.
// The lock is the kernel's (flock on the folder itself): it goes with the process, however it ends.
#include <filesystem>

namespace platform {

class DataFolderLock {
 public:
  enum class Outcome {
    Held,           // this process holds the folder now
    HeldElsewhere,  // another process holds it
    NotLocked,      // the folder cannot be made or opened (the profile then plays without saving)
  };

  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the lock of `folder`, making the folder (0700) when it is missing.
  Outcome Take(const std::filesystem::path& folder);

 private:
  int fd_ = -1;
};

}  // namespace platform
