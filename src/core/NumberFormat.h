#pragma once
// Numbers as the game shows and reads them, in the device's culture: only the decimal separator
// differs between cultures here (the developer panel's patterns "0.0" and "0" and the shortest form
// have no digit grouping).
//
// Formatting rounds the float's seven significant digits half away from zero ("0.0": 1.46 -> "1.5",
// 0.15 -> "0.2"; "0": 2.5 -> "3"), never shows "-0", and uses the culture's separator. Parsing takes what the device's number parser takes for
// these fields: optional spaces around, an optional sign, digits with at most one decimal separator (floats
// only; at least one digit) and an optional exponent (floats only); anything else, or a value out of the
// type's range, is not a number.
#include <optional>
#include <string>
#include <string_view>

namespace emberfrost {

struct NumberCulture {
  char decimalSeparator = '.';

  // The device's culture (the user's locale settings); the invariant one when they cannot be read.
  static NumberCulture Current();
  static NumberCulture Invariant() { return {}; }
};

std::string FormatFixed(float value, int decimals, const NumberCulture& culture);
// A float's default text form: the fewest digits that read back as the same float (1.5 -> "1.5",
// 3 -> "3"), with the culture's separator.
std::string FormatShortest(float value, const NumberCulture& culture);
std::optional<float> ParseFloat(std::string_view text, const NumberCulture& culture);
std::optional<int> ParseInt(std::string_view text);

}  // namespace emberfrost
