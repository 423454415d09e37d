/*
 * Pulls tokens from the scanner, holding at most one that is looked at but not yet taken. The
 * reading calls take that token only if it fits; otherwise they go through FailExpecting to
 * Report, which keeps the first failure. From then on they take nothing and give zeros or empty
 * names.
 */
#include "geometry/csg/language/token_stream.h"

#include <cmath>

#include "foundation/messages/messages.h"

namespace kelmor {

namespace {

using Kind = GeometryToken::Kind;

// The largest coordinate that the other readers take, where doubles still resolve a millionth of
// an element. Products of several stay finite.
constexpr double largestNumber = 1e15;

std::string Describe(const GeometryToken& token) {
  if (token.kind == Kind::End) return "the end of the text";
  // Unsigned, so that a byte above 127 gives a positive code: 0xE9 is told as 233, not -23.
  const auto first = static_cast<unsigned char>(token.text.front());
  if (first < ' ' || first > '~') return Join("a character of code ", static_cast<int>(first));
  return Join("\"", token.text, "\"");
}

}  // namespace

const GeometryToken& TokenStream::Peek() {
  if (!lookAhead) lookAhead = scanner.Next();
  return *lookAhead;
}

// Copies the token, since the reset destroys the one that Peek refers to.
GeometryToken TokenStream::Take() {
  const GeometryToken token = Peek();
  takenLine = token.line;
  lookAhead.reset();
  return token;
}

bool TokenStream::Accept(std::string_view text) {
  if (Failed() || Peek().text != text) return false;
  Take();
  return true;
}

void TokenStream::Expect(std::string_view text) {
  if (!Accept(text)) FailExpecting(Join("\"", text, "\""));
}

double TokenStream::ReadNumber() {
  // A number such as 2e15 stays untaken, so the error can quote it with its line.
  if (NextIs(Kind::Number) && std::abs(Peek().number) <= largestNumber) return Take().number;
  FailExpecting(NextIs(Kind::Number) ? Join("a number up to ", largestNumber) : "a number");
  return 0;
}

Point3d TokenStream::ReadPoint() {
  const std::vector<double> x = ReadNumbers("n,n,n");
  return {x[0], x[1], x[2]};
}

std::string_view TokenStream::ReadName() {
  if (NextIs(Kind::Name)) return Take().text;
  FailExpecting("a name");
  return {};
}

std::vector<double> TokenStream::ReadNumbers(std::string_view pattern) {
  std::vector<double> numbers;
  for (const char& c : pattern) {
    if (c == 'n') {
      // A failed read still adds its 0, so there is one entry for each "n" and ReadPoint can index
      // three.
      numbers.push_back(ReadNumber());
    } else {
      Expect({&c, 1});
    }
  }
  return numbers;
}

void TokenStream::FailExpecting(std::string_view expected) {
  // Comes before Peek, so that a failed stream scans no further.
  if (Failed()) return;
  Report(ParseResult::Error, Peek().line,
         Join("expected ", expected, ", found ", Describe(Peek())));
}

void TokenStream::FailOverflow() {
  Report(ParseResult::StackOverflow, takenLine, "the expression is too deep or too large");
}

void TokenStream::Report(ParseResult failure, int line, const std::string& reason) {
  if (Failed()) return;
  result = failure;
  *errorOut << (failure == ParseResult::Error ? "parse error" : "parser stack overflow")
            << " in line " << line << '\n';
  PrintError("Line ", line, " of the geometry: ", reason);
}

}  // namespace kelmor
