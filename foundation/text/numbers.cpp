/*
 * Reads numbers from text in two ways. The strto functions of the C library serve text that goes
 * on after the number, and skip white space before it; `std::from_chars` serves whole words, where
 * white space or a remainder makes the word invalid. ParseReal falls back on LeadingReal when a
 * value is out of range. All formatting goes through ToChars.
 */
#include "foundation/text/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kelmor {
namespace {

// The conversions of <charconv> take a minus but no plus.
std::string_view WithoutPlus(std::string_view word) {
  // The plus of "+-5" stays, so that the conversion refuses the word instead of reading -5.
  if (word.starts_with('+') && !word.starts_with("+-")) word.remove_prefix(1);
  return word;
}

template <typename... Format>
std::string ToChars(double number, Format... format) {
  // The largest double has 309 digits before the point.
  std::array<char, 400> buffer;
  const auto result = std::to_chars(buffer.begin(), buffer.end(), number, format...);
  // When the digits do not fit the buffer, as with 1e308 to 100 decimals, the result is empty.
  return {buffer.data(), result.ec == std::errc() ? result.ptr : buffer.data()};
}

}  // namespace

LeadingNumber<double> LeadingReal(std::string_view text) {
  static const locale_t plainLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string terminated(text);
  char* end = nullptr;
  const double value = strtod_l(terminated.c_str(), &end, plainLocale);
  return {value, static_cast<std::size_t>(end - terminated.c_str())};
}

LeadingNumber<int> LeadingInt(std::string_view text) {
  using Limits = std::numeric_limits<int>;
  const std::string terminated(text);
  char* end = nullptr;
  const long value = std::strtol(terminated.c_str(), &end, 10);
  // Where long is wider than int, 3000000000 becomes 2147483647 here, while ParseInt refuses it.
  return {static_cast<int>(std::clamp<long>(value, Limits::min(), Limits::max())),
          static_cast<std::size_t>(end - terminated.c_str())};
}

std::optional<double> ParseReal(std::string_view word) {
  word = WithoutPlus(word);
  double value = 0;
  const auto [end, error] = std::from_chars(word.begin(), word.end(), value);
  if (error == std::errc::invalid_argument || end != word.end()) return std::nullopt;
  // A number too small for a double is a good zero.
  if (error == std::errc::result_out_of_range) value = LeadingReal(word).value;
  // "1e400" has come back from LeadingReal as infinity; "inf" and "nan" come straight from the
  // conversion.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> ParseInt(std::string_view word) {
  word = WithoutPlus(word);
  int value = 0;
  const auto [end, error] = std::from_chars(word.begin(), word.end(), value);
  if (error != std::errc() || end != word.end()) return std::nullopt;
  return value;
}

std::string FormatGeneral(double number, int digits) {
  return ToChars(number, std::chars_format::general, digits);
}

std::string FormatFixed(double number, int decimals) {
  return ToChars(number, std::chars_format::fixed, decimals);
}

std::string FormatExact(double number) { return ToChars(number); }

}  // namespace kelmor
