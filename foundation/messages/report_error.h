#pragma once

#include <string_view>

namespace kelmor {

/// The fault report of containers and vectors: the text goes to the console, and as an error line
/// to the debug stream. The caller carries on.
[[gnu::cold]] void ReportError(std::string_view text);

}  // namespace kelmor
