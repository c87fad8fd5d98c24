#pragma once
// The files a run writes because its command line names them (--record, --screenshot, sim --reports).
// None of them may be a file the game keeps in its data folder (the profile, the event log, the device
// id, or one of their journals), a file the run reads (the replay or input script being played), or
// another of them: each would be destroyed without a word.
#include "app/App.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace emberfrost::app {

// Why the run may not write where it is asked to (one line naming the option and the file), or nullopt.
std::optional<std::string> OutputFileProblem(const Options& options);

// Whether two names reach one file: the same file when both exist (links included), else the same
// absolute path once the parts that exist are resolved.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Writes `bytes` as the whole of `file`, replacing it only once they are all written: a write that
// fails (a full disk) leaves the file as it was, and no temporary file behind. The temporary file sits
// beside the file (beside a link's target, so the link stays), made exclusively under a random name.
// A name that is not a regular file (a device, a pipe) is written directly. Throws
// std::runtime_error naming the file and `what` on failure.
void ReplaceFile(const std::filesystem::path& file, std::string_view bytes, const std::string& what);

}  // namespace emberfrost::app
