#pragma once
// Text from outside (content, profiles, event logs, the command line) made fit for one terminal line.
//
// Control characters (C0, DEL, C1), the bidirectional embeddings, overrides and isolates (U+202A..U+202E,
// U+2066..U+2069), the line and paragraph separators (U+2028, U+2029) and bytes that are not UTF-8 are
// written as escapes ("\n", "\t", "\x1b", "\u202e"), so nothing reaches a terminal that it would act on.
// Text longer than `maxBytes` (after escaping) keeps its start and its end and says how much was cut.
// Printable text is returned unchanged, so applying it twice does nothing more.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr size_t kPrintableBytes = 400;  // [bytes] default length of one quoted part

std::string Printable(std::string_view text, size_t maxBytes = kPrintableBytes);

}  // namespace platform
