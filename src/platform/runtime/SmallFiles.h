#pragma once
// The game's own small files in its data folder (the device id, say): read and written as files of
// that name only. A link at the name is never followed (its target is neither read nor overwritten),
// and no more than a small file's worth is ever read (a device or a huge file at the name is refused).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole file when it is a regular file (not a link) of at most `maxBytes`; nullopt otherwise
// (missing, a link, a folder, a device or pipe, too large, unreadable). Never blocks.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, size_t maxBytes);

// Writes `bytes` as the file, owner-only (0600): to a fresh temporary file beside it, made exclusively
// and without following links, then renamed over the name, so that a link at the name is replaced,
// never written through, and a failed write leaves the old file. False when it could not be written.
bool ReplaceSmallFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace platform
