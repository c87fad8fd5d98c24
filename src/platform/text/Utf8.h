#pragma once
// UTF-8 as the texts are stored: reading code points one at a time and writing them back.
#include <string>
#include <string_view>

namespace platform {

// The code point starting at `at`, which moves past it; a malformed sequence reads as U+FFFD and moves on
// by one byte.
char32_t DecodeUtf8(std::string_view text, size_t& at);
void AppendUtf8(std::string& out, char32_t c);
bool IsValidUtf8(std::string_view text);

}  // namespace platform
