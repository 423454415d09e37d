#pragma once

#include <string_view>

namespace kelmor {

class CsgModel;
class Solid;

/// Within an expression, a name is a run of letters and digits.
bool IsExpressionNameCharacter(char c);
/// Whether an expression can name a solid so: not empty, letters and digits, and not the operator
/// that may stand where a name does.
bool IsExpressionName(std::string_view name);

/// Reads an expression of the model's named solids, "NOT", "AND", "OR" (binding in that order) and
/// parentheses from the start of `text`, and leaves in `text` what follows it.
///
/// The result is a new, unnamed root node of the model, ready for `CsgModel::SetSolid`. An unknown
/// name, or an expression beyond the limits of `Solid`, is reported and gives null.
[[nodiscard]] Solid* ParseSolidExpression(std::string_view& text, CsgModel& model);

}  // namespace kelmor
