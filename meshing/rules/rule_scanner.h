#pragma once

#include <string_view>
#include <vector>

namespace kelmor {

/// One term of a linear form: "0.5 X2" is {0.5, 'X', 2}.
struct LinearFormTerm {
  double coefficient = 0;  ///< The rule languages give coefficients single precision.
  char letter = 0;         ///< In upper case.
  int point = 0;
};

/// The tokens that the 2D and 3D rule languages share. Every operation first skips white space,
/// and every one ends at the end of the text, so that a rule may be cut off anywhere.
class RuleScanner {
public:
  /// The text must outlive the scanner and the words it returns.
  explicit RuleScanner(std::string_view ruleText) : text(ruleText) {}

  bool AtEnd();
  /// The next character without taking it; '\0' at the end.
  char Peek();
  /// Takes the next character; '\0' at the end.
  char Take();
  /// Takes the next character if it is this one.
  bool Accept(char expected);
  /// Takes everything up to and including the next `last`, and returns what came before it.
  std::string_view TakeThrough(char last);

  /// The characters up to the next white space; empty at the end.
  std::string_view Word();
  /// The text between the next two double quotes.
  std::string_view QuotedName();
  /// 0, with nothing taken, when no number follows.
  double Number();
  int Integer();

  /// Numbers between one opening and one closing character, with commas between them:
  /// "(0.5, 0.866)" or "{ 1.0, 0, 1.0 }".
  std::vector<double> Numbers();
  /// The same for integers: "(1, 2, 3)".
  std::vector<int> Integers();
  /// The terms between braces, separated by commas or blanks: "{ 1 X3, -1 X2 }" or "{ }".
  std::vector<LinearFormTerm> LinearForm();

private:
  template <typename T>
  T Read();
  template <typename T>
  std::vector<T> ReadList();

  std::string_view text;  ///< What is left to read.
};

}  // namespace kelmor
