#pragma once

#include <string>
#include <string_view>

namespace kelmor {

class CsgModel;

enum class ParseResult { Accepted = 0, Error = 1, StackOverflow = 2 };

/// Reads a text in the geometry language into the model and runs `CsgModel::FinishParse`. An error
/// is printed with its line and ends the reading; what was built before it stays in the model.
[[nodiscard]] ParseResult ParseGeometry(std::string_view text, CsgModel& model);

/// The same for a ".geo" file. One that cannot be read is reported and is an `Error`.
[[nodiscard]] ParseResult ParseGeometryFile(const std::string& fileName, CsgModel& model);

}  // namespace kelmor
