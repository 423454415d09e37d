#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Numbers to and from text, whatever locale the window's libraries have set.

namespace kelmor {

template <typename Number>
struct LeadingNumber {
  Number value = 0;
  std::size_t length = 0;  ///< characters read, white space before the number included; 0: none
};

/// The longest number at the start of the text, as `strtod` reads it. It may be infinite or NaN.
LeadingNumber<double> LeadingReal(std::string_view text);
/// The decimal integer at the start of the text, clamped to the range of int.
LeadingNumber<int> LeadingInt(std::string_view text);

/// The finite number that the whole word spells.
std::optional<double> ParseReal(std::string_view word);
/// The int that the whole word spells.
std::optional<int> ParseInt(std::string_view word);

/// As "%.*g".
std::string FormatGeneral(double number, int digits = 6);
/// The coordinates x, y and z of a point or vector, each as "%.*g", separated by single blanks.
template <typename Triple>
std::string FormatCoordinates(const Triple& p, int digits = 6) {
  return FormatGeneral(p.x, digits) + ' ' + FormatGeneral(p.y, digits) + ' ' +
         FormatGeneral(p.z, digits);
}
/// As "%.*f".
std::string FormatFixed(double number, int decimals = 6);
/// The shortest text that reads back as exactly this number.
std::string FormatExact(double number);

/// Blank, tab, or any kind of line end.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace kelmor
