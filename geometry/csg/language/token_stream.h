#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "foundation/geometry/vec3d.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/simple_string.h"
#include "geometry/csg/language/geometry_parser.h"
#include "geometry/csg/language/geometry_scanner.h"

namespace kelmor {

/// The tokens of a geometry text, with one of look-ahead, and the outcome of reading them.
///
/// The first failure is printed with its line. After it nothing matches and numbers read as 0, so
/// a rule can be written straight through and test `Failed` once, before it builds anything.
class TokenStream {
public:
  explicit TokenStream(std::string_view text) : scanner(text) {}

  const GeometryToken& Peek();
  bool NextIs(GeometryToken::Kind kind) { return !Failed() && Peek().kind == kind; }
  GeometryToken Take();

  /// Takes the next token if it is this keyword or character.
  bool Accept(std::string_view text);
  void Expect(std::string_view text);

  double ReadNumber();
  /// Three numbers with commas between them.
  Point3d ReadPoint();
  std::string_view ReadName();
  /// Reads by a pattern in which each "n" is a number and any other character stands for itself.
  std::vector<double> ReadNumbers(std::string_view pattern);

  /// Fails at the next token, which is not what the grammar asks for.
  void FailExpecting(std::string_view expected);
  /// Fails at the token read last.
  template <typename... Parts>
  void Fail(const Parts&... reason) {
    Report(ParseResult::Error, takenLine, Join(reason...));
  }
  void FailOverflow();
  /// Tells of the token read last that it means less than it seems to, and reads on.
  template <typename... Parts>
  void Warn(const Parts&... note) const {
    PrintWarning("Line ", takenLine, " of the geometry: ", Join(note...));
  }

  bool Failed() const { return result != ParseResult::Accepted; }
  ParseResult Result() const { return result; }

private:
  void Report(ParseResult failure, int line, const std::string& reason);

  GeometryScanner scanner;
  std::optional<GeometryToken> lookAhead;
  int takenLine = 1;
  ParseResult result = ParseResult::Accepted;
};

}  // namespace kelmor
