#pragma once

#include <string_view>

/// The built-in rule texts of the 3D front; docs/volume-rules.md explains them.
namespace kelmor::embedded {

extern const std::string_view tetraRules;
/// The three passes on quadrilaterals, in their order.
extern const std::string_view prisms2Rules;
extern const std::string_view pyramids2Rules;
extern const std::string_view pyramidsRules;

}  // namespace kelmor::embedded
