#include "app/OutputFiles.h"

#include "platform/prefs/PrefsStore.h"
#include "platform/sdk/EventSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace emberfrost::app {

namespace fs = std::filesystem;

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ca.empty() && ca == cb;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void ReplaceFile(const fs::path& file, std::string_view bytes, const std::string& what) {
  const auto fail = [&](const std::string& how) {
    return std::runtime_error(file.string() + ": could not " + how + " " + what);
  };
  std::error_code ec;
  fs::path target = file;
  struct stat st {};
  const bool existed = ::stat(file.c_str(), &st) == 0;
  if (existed) {
    if (!S_ISREG(st.st_mode)) {
      // Not blocking on a pipe no one reads.
      const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) throw fail("open the file to write the");
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      const bool whole = WriteAll(fd, bytes);
      if (::close(fd) != 0 || !whole) throw fail("write the");
      return;
    }
    target = fs::canonical(file, ec);
    if (ec) target = file;
  }
  std::random_device device;
  fs::path part;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".part-%08x%08x", device(), device());
    part = target.string() + suffix;
    fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw fail("open the file to write the");
  if (existed) (void)::fchmod(fd, st.st_mode & 07777);  // the replaced file's mode
  const bool whole = WriteAll(fd, bytes);
  const bool closed = ::close(fd) == 0;
  if (!whole || !closed || std::rename(part.c_str(), target.c_str()) != 0) {
    fs::remove(part, ec);
    throw fail(whole && closed ? "put in place the" : "write the");
  }
}

std::optional<std::string> OutputFileProblem(const Options& options) {
  std::vector<std::pair<std::string, fs::path>> outputs;
  if (options.record) outputs.emplace_back("--record", *options.record);
  if (options.screenshot) outputs.emplace_back("--screenshot", *options.screenshot);
  if (options.command == "sim" && options.simReports) outputs.emplace_back("sim --reports", *options.simReports);
  if (outputs.empty()) return std::nullopt;

  std::vector<std::pair<fs::path, std::string>> kept;
  const fs::path dir = platform::ResolveDataDir(options.dataDir);
  if (!dir.empty()) {
    const std::pair<const char*, const char*> owned[] = {{platform::PrefsStore::kFileName, "the profile"},
                                                         {platform::EventSink::kFileName, "the event log"},
                                                         {"device-id", "the device id"}};
    for (const auto& [name, what] : owned)
      for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        kept.emplace_back(dir / (std::string(name) + suffix), what);
  }
  if (options.replay) kept.emplace_back(*options.replay, "the replay being played");
  if (options.inputFile) kept.emplace_back(*options.inputFile, "the input script being played");

  std::error_code ec;
  for (size_t i = 0; i < outputs.size(); ++i) {
    const auto& [option, target] = outputs[i];
    if (target.empty()) return option + ": expected a file name, got ''";
    if (fs::is_directory(target, ec)) return option + ": " + target.string() + " is a folder";
    for (const auto& [file, what] : kept)
      if (SameFile(target, file))
        return option + ": " + target.string() + " is " + what + " (" + file.string() + "); write to another file";
    for (size_t j = 0; j < i; ++j)
      if (SameFile(target, outputs[j].second))
        return option + ": " + target.string() + " is also the file of " + outputs[j].first + "; write to another file";
  }
  return std::nullopt;
}

}  // namespace emberfrost::app
