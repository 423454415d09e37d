#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace kelmor {

/// The bytes of the file. When it cannot be read, prints a file error that names it and the cause.
[[nodiscard]] std::optional<std::string> ReadFile(const std::string& fileName);

/// Creates the file and has `write` fill it. When it cannot be opened or written, prints a file
/// error, leaves no half-written file, and returns false.
[[nodiscard]] bool WriteFile(const std::string& fileName,
                             const std::function<void(std::ostream&)>& write);

}  // namespace kelmor
