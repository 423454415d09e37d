/*
 * Turns text such as "a AND NOT b" into a tree of solid nodes in one left-to-right pass, without
 * recursion. The reader alternates between fetching an operand and deciding, by binding strength,
 * which waiting operators may now take it. The finished tree gets a root node and must pass the
 * size limits before it is handed out. The caller's view is consumed along the way, on failure as
 * well.
 */
#include "geometry/csg/model/solid_expression.h"

#include <algorithm>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/text/numbers.h"
#include "geometry/csg/model/csg_model.h"

namespace kelmor {

namespace {

using Kind = Solid::Kind;

/// Keeps the open operators on a stack of its own, so that no text can exhaust the thread's.
class ExpressionReader {
public:
  ExpressionReader(std::string_view& source, CsgModel& target) : text(source), model(target) {}

  // In "a OR NOT b AND c", OR waits with a, and NOT is closed over b before AND takes it as its
  // left side. After c, AND is closed before OR, giving a OR ((NOT b) AND c).
  const Solid* Read() {
    while (const Solid* operand = ReadOperand()) {
      while (true) {
        operand = Close(Kind::Not, operand);
        // Opened before waiting ANDs are closed, so chains group from the right: "a AND b AND c"
        // becomes a AND (b AND c).
        if (Open(Kind::And, "AND", operand)) break;
        operand = Close(Kind::And, operand);
        if (Open(Kind::Or, "OR", operand)) break;
        operand = Close(Kind::Or, operand);
        if (pending.empty()) return operand;

        // Whatever character comes next is taken for the closing parenthesis.
        pending.pop_back();
        SkipSpace();
        if (!text.empty()) text.remove_prefix(1);
      }
    }
    return nullptr;
  }

private:
  /// An operator that waits for its right operand; `Root` stands for an opening parenthesis.
  struct Pending {
    Kind kind;
    const Solid* left;
  };

  void SkipSpace() {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  }

  // Skips blanks for good but leaves the word itself in `text`. Since the whole run is compared,
  // "ANDx" is not taken for "AND".
  std::string_view NextWord() {
    SkipSpace();
    std::size_t length = 0;
    while (length < text.size() && IsExpressionNameCharacter(text[length])) ++length;
    return text.substr(0, length);
  }

  bool Open(Kind kind, std::string_view keyword, const Solid* left) {
    if (NextWord() != keyword) return false;
    text.remove_prefix(keyword.size());
    pending.push_back({kind, left});
    return true;
  }

  // Stops at the first entry of another kind, so an opening parenthesis shields the operators
  // outside it.
  const Solid* Close(Kind kind, const Solid* right) {
    for (; !pending.empty() && pending.back().kind == kind; pending.pop_back()) {
      const Solid* left = pending.back().left;
      right = left ? &model.NewNode(kind, *left, right) : &model.NewNode(kind, *right);
    }
    return right;
  }

  /// Passes over "NOT" and "(" up to a name; null when no solid bears it.
  const Solid* ReadOperand() {
    while (true) {
      if (Open(Kind::Not, "NOT", nullptr)) continue;
      // The failed look for "NOT" has already skipped the blanks, so the parenthesis would be the
      // first character.
      if (!text.starts_with('(')) break;
      text.remove_prefix(1);
      pending.push_back({Kind::Root, nullptr});
    }
    const std::string_view name = NextWord();
    text.remove_prefix(name.size());
    *debugOut << "get terminal " << name << '\n';
    return name.empty() ? nullptr : model.GetSolid(name);
  }

  std::string_view& text;
  CsgModel& model;
  std::vector<Pending> pending;
};

}  // namespace

bool IsExpressionNameCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "AND" and "OR" may be names, because they are looked for only after an operand: "AND AND OR"
// joins two solids.
bool IsExpressionName(std::string_view name) {
  return !name.empty() && name != "NOT" &&
         std::all_of(name.begin(), name.end(), IsExpressionNameCharacter);
}

Solid* ParseSolidExpression(std::string_view& text, CsgModel& model) {
  const Solid* expression = ExpressionReader(text, model).Read();
  if (!expression) {
    *errorOut << "syntax error\n";
    return nullptr;
  }
  Solid& root = model.NewNode(Kind::Root, *expression);
  if (!root.IsWithinLimits()) {
    PrintError("The solid expression is too large");
    return nullptr;
  }
  root.Print(*debugOut << "Print new sol: ");
  *debugOut << '\n';
  return &root;
}

}  // namespace kelmor
