/*
 * Cuts a rule text into numbers, words and lists by shortening one string view from the front, so
 * what is left of the text is the scanner's whole state and no character is copied. AtEnd skips
 * the white space, and the operations that look at the next token call it first. Malformed input
 * raises no error: a missing number reads as 0.
 */
#include "meshing/rules/rule_scanner.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kelmor {
namespace {

constexpr std::string_view whiteSpace = " \t\n\r\f\v";

}  // namespace

template <typename T>
T RuleScanner::Read() {
  if (AtEnd()) return 0;
  T value = 0;
  // On a mismatch from_chars returns its start and leaves the value alone, so nothing is taken and
  // 0 results.
  const char* const end = std::from_chars(text.data(), text.data() + text.size(), value).ptr;
  text.remove_prefix(end - text.data());
  return value;
}

template <typename T>
std::vector<T> RuleScanner::ReadList() {
  std::vector<T> values;
  Take();
  // "(1, 2)" reads 1, takes the comma, reads 2 and stops at the bracket; "()" still yields one 0.
  do {
    values.push_back(Read<T>());
  } while (Take() == ',');
  return values;
}

bool RuleScanner::AtEnd() {
  // With only blanks left the search gives npos, which must be cut to the size.
  text.remove_prefix(std::min(text.find_first_not_of(whiteSpace), text.size()));
  return text.empty();
}

char RuleScanner::Peek() { return AtEnd() ? '\0' : text.front(); }

char RuleScanner::Take() {
  if (AtEnd()) return '\0';
  const char taken = text.front();
  text.remove_prefix(1);
  return taken;
}

bool RuleScanner::Accept(char expected) {
  if (Peek() != expected) return false;
  Take();
  return true;
}

std::string_view RuleScanner::TakeThrough(char last) {
  const std::string_view before = text.substr(0, text.find(last));
  text.remove_prefix(std::min(before.size() + 1, text.size()));
  return before;
}

std::string_view RuleScanner::Word() {
  if (AtEnd()) return {};
  const std::string_view word = text.substr(0, text.find_first_of(whiteSpace));
  text.remove_prefix(word.size());
  return word;
}

std::string_view RuleScanner::QuotedName() {
  TakeThrough('"');
  return TakeThrough('"');
}

double RuleScanner::Number() { return Read<double>(); }

int RuleScanner::Integer() { return Read<int>(); }

std::vector<double> RuleScanner::Numbers() { return ReadList<double>(); }

std::vector<int> RuleScanner::Integers() { return ReadList<int>(); }

std::vector<LinearFormTerm> RuleScanner::LinearForm() {
  std::vector<LinearFormTerm> terms;
  Take();
  // Each pass takes at least one character, so malformed terms cannot stall the loop.
  while (!AtEnd() && !Accept('}')) {
    LinearFormTerm& term = terms.emplace_back();
    term.coefficient = Read<float>();
    term.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Take())));
    term.point = Integer();
    Accept(',');
  }
  return terms;
}

}  // namespace kelmor
