/*
 * Cuts the front off the remaining text, one token per call, and counts lines as it passes over
 * them. The lengths of a number and a name at the front are measured first, and at most one of
 * them is not zero; anything else becomes a token of one character. Reading past the end yields a
 * null character, which belongs to no class, so the loops need no bounds checks.
 */
#include "geometry/csg/language/geometry_scanner.h"

#include <algorithm>
#include <iterator>

#include "foundation/messages/messages.h"
#include "foundation/text/numbers.h"

namespace kelmor {

namespace {

// "tube" and "gencyl" are reserved: no statement uses them.
constexpr std::string_view keywords[] = {
    "algebraic3d",    "solid",      "tlo",        "and",        "or",    "not",   "translate",
    "multitranslate", "sphere",     "cylinder",   "cone",       "plane", "tube",  "gencyl",
    "orthobrick",     "polyhedron", "revolution", "singular",   "edge",  "point", "identify",
    "closesurfaces",  "closeedges", "periodic",   "boundingbox"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Lower case only: a capital letter is a token of its own.
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

}  // namespace

GeometryToken GeometryScanner::Next() {
  using Kind = GeometryToken::Kind;
  const int lastLine = line;
  SkipSpaceAndComments();
  // What is missing at the end is missing where the last token stands.
  if (text.empty()) return {Kind::End, {}, 0, lastLine};

  const std::size_t numberLength = NumberLength();
  const std::size_t nameLength = NameLength();
  // The minimum of 1 makes sure that an unknown character is consumed too, so each call moves on.
  GeometryToken token{Kind::Character,
                      text.substr(0, std::max<std::size_t>({numberLength, nameLength, 1})), 0,
                      line};
  text.remove_prefix(token.text.size());

  if (numberLength > 0) {
    token.kind = Kind::Number;
    token.number = LeadingReal(token.text).value;
  } else if (nameLength > 0) {
    // Must come before the search, so that the variant spelling is found as a keyword.
    if (token.text == "plain") token.text = "plane";
    const bool reserved =
        std::find(std::begin(keywords), std::end(keywords), token.text) != std::end(keywords);
    token.kind = reserved ? Kind::Keyword : Kind::Name;
  }
  return token;
}

void GeometryScanner::SkipSpaceAndComments() {
  while (IsSpace(At(0)) || At(0) == '#') {
    if (At(0) == '#') {
      // The newline is left in place for the other branch to count. A comment on the last line may
      // lack one and then takes all the rest.
      const std::string_view comment = text.substr(0, text.find('\n'));
      if (At(1) == '#') OutputMessage(Join(comment.substr(2), "\n"));
      text.remove_prefix(comment.size());
    } else {
      if (At(0) == '\n') ++line;
      text.remove_prefix(1);
    }
  }
}

std::size_t GeometryScanner::SkipDigits(std::size_t offset) const {
  while (IsDigit(At(offset))) ++offset;
  return offset;
}

// A sign belongs to the number when a digit or a point with a digit follows: "3-4" gives 3 and -4,
// while "-maxh" starts with a plain character. An exponent counts only with digits, so "1.5e-3"
// has length 6, but "2e" has length 1 and leaves "e" as a name.
std::size_t GeometryScanner::NumberLength() const {
  const std::size_t start = IsSign(At(0)) ? 1 : 0;
  if (!IsDigit(At(start)) && !(At(start) == '.' && IsDigit(At(start + 1)))) return 0;

  std::size_t end = SkipDigits(start);
  if (At(end) == '.') end = SkipDigits(end + 1);
  if (At(end) == 'e' || At(end) == 'E') {
    const std::size_t exponent = end + (IsSign(At(end + 1)) ? 2 : 1);
    if (IsDigit(At(exponent))) end = SkipDigits(exponent);
  }
  return end;
}

std::size_t GeometryScanner::NameLength() const {
  if (!IsLetter(At(0))) return 0;
  std::size_t end = 1;
  while (IsLetter(At(end)) || IsDigit(At(end))) ++end;
  return end;
}

}  // namespace kelmor
