#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kelmor {

/// One reading of one input: what has gone wrong in it so far.
struct Trial {
  void Require(bool holds, std::string_view otherwise) {
    if (!holds) faults.append(otherwise).push_back('\n');
  }

  bool accepted = false;
  std::string faults;  ///< One line for each broken promise.
  std::string output;  ///< What was printed.
};

/// A kind of file that comes from outside.
struct Reader {
  std::string_view name;  ///< Also of its folder in cases/.
  /// Reads the content, goes on as the program does after loading, and checks the result. Returns
  /// whether the content was accepted.
  bool (*read)(std::string_view content, Trial& trial);
};

std::span<const Reader> AllReaders();

/// Any content at all must come through this without a fault. It writes into the working directory.
Trial RunTrial(const Reader& reader, std::string_view content);

}  // namespace kelmor
