/*
 * Converts numbers to and from text with the decimal separator as the one cultural difference.
 * Formatting makes the text with '.' and swaps the separator in last; ParseFloat does the reverse,
 * building a plain '.' form before strtod reads it. The parsers return nullopt on failure rather
 * than a partial value, and text left over after the number counts as failure.
 */
#include "core/NumberFormat.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale>
#include <stdexcept>

namespace emberfrost {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

NumberCulture NumberCulture::Current() {
  NumberCulture culture;
  try {
    // Building a locale object leaves the global one as it was; only the decimal point is taken
    // from it.
    const std::locale device("");
    culture.decimalSeparator = std::use_facet<std::numpunct<char>>(device).decimal_point();
  } catch (const std::runtime_error&) {
    // The environment names a locale this machine does not have: the invariant culture.
  }
  return culture;
}

std::string FormatFixed(float value, int decimals, const NumberCulture& culture) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
  const double scale = std::pow(10.0, decimals);
  // Rounds the value as a float's seven significant digits write it, not its binary expansion, so that
  // 0.15f (stored as 0.1499999...) shows as "0.2", as the number was written.
  char shortest[64];
  std::snprintf(shortest, sizeof shortest, "%.7g", static_cast<double>(value));
  const double decimal = std::strtod(shortest, nullptr);
  // 1.46 with one decimal: 14.6 rounds to 15 and prints as 1.5. -0.04 gives -0.4, which rounds to
  // -0.0 and becomes plain zero on the next line.
  double rounded = std::round(decimal * scale);  // half away from zero
  if (rounded == 0.0) rounded = 0.0;             // no "-0"
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded / scale);
  std::string text = buffer;
  for (char& c : text)
    if (c == '.') c = culture.decimalSeparator;
  return text;
}

std::string FormatShortest(float value, const NumberCulture& culture) {
  // This format ignores the locale, so the point is '.' until the loop swaps it.
  std::string text = fmt::format("{}", value);
  for (char& c : text)
    if (c == '.') c = culture.decimalSeparator;
  return text;
}

std::optional<float> ParseFloat(std::string_view text, const NumberCulture& culture) {
  text = Trim(text);
  std::string plain;  // in the C form strtod reads
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  int digits = 0;
  bool separator = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      plain += c;
      ++digits;
    } else if (c == culture.decimalSeparator && !separator) {
      plain += '.';
      separator = true;
    } else {
      break;
    }
  }
  // Lets "5", ".5" and "5." through and stops an empty text, a lone sign or a lone separator.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    int exponentDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits) plain += text[i];
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  errno = 0;
  const double value = std::strtod(plain.c_str(), nullptr);
  // strtod can set ERANGE for underflow too: a huge result is refused, while a tiny one such as
  // 1e-400 passes as about zero.
  if (errno == ERANGE && std::fabs(value) > 1.0) return std::nullopt;
  // 1e39 fits a double but not a float, so the float's own limit is tested before the cast.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(value);
}

std::optional<int> ParseInt(std::string_view text) {
  text = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // One past the int maximum is let through for now because -2147483648 has that magnitude; the
    // final range test refuses it without the minus. Stopping here also keeps long digit runs from
    // overflowing value.
    if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace emberfrost
