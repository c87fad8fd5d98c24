#include "platform/runtime/Printable.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

std::string Hex(const char* format, uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(value));
  return buffer;
}

// Length of the UTF-8 sequence at text[i] and its code point; 0 when the bytes there are not UTF-8.
size_t Decode(std::string_view text, size_t i, uint32_t& cp) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t b = byte(i);
  size_t n = 0;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  if (b >= 0xc2 && b <= 0xdf) {
    n = 2;
    cp = b & 0x1f;
  } else if (b >= 0xe0 && b <= 0xef) {
    n = 3;
    cp = b & 0x0f;
  } else if (b >= 0xf0 && b <= 0xf4) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3f);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

bool ActsOnTerminal(uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069) ||
         cp == 0x2028 || cp == 0x2029;
}

}  // namespace

std::string Printable(std::string_view text, size_t maxBytes) {
  // Each piece is one character of the input, as it is to be written.
  std::vector<std::string> pieces;
  size_t total = 0;
  bool changed = false;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const size_t n = Decode(text, i, cp);
    std::string piece;
    if (n == 0) {
      piece = Hex("\\x%02x", static_cast<uint8_t>(text[i]));
      i += 1;
    } else if (ActsOnTerminal(cp)) {
      piece = cp == '\n'   ? "\\n"
              : cp == '\t' ? "\\t"
              : cp == '\r' ? "\\r"
              : cp < 0x100 ? Hex("\\x%02x", cp)
                           : Hex("\\u%04x", cp);
      i += n;
    } else {
      piece.assign(text.substr(i, n));
      i += n;
    }
    changed = changed || piece.size() != n;
    total += piece.size();
    pieces.push_back(std::move(piece));
  }
  if (!changed && total <= maxBytes) return std::string(text);
  if (total <= maxBytes) {
    std::string out;
    out.reserve(total);
    for (const std::string& p : pieces) out += p;
    return out;
  }
  // Half of the room for the start, half for the end, and what remains for the note of the cut (at
  // most 48 bytes), so that the result fits in maxBytes and is not cut again.
  const size_t room = maxBytes > 96 ? maxBytes - 48 : maxBytes / 2;
  size_t head = 0, headBytes = 0;
  while (head < pieces.size() && headBytes + pieces[head].size() <= room / 2) headBytes += pieces[head++].size();
  size_t tail = pieces.size(), tailBytes = 0;
  while (tail > head && tailBytes + pieces[tail - 1].size() <= room - room / 2) tailBytes += pieces[--tail].size();
  std::string out;
  for (size_t k = 0; k < head; ++k) out += pieces[k];
  out += "…(" + std::to_string(tail - head) + " characters cut)…";
  for (size_t k = tail; k < pieces.size(); ++k) out += pieces[k];
  return out;
}

}  // namespace platform
