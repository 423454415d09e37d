#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelmor {

/// An empty directory that is the working directory while the object lives, and is removed with
/// it. Tests run in parallel, so every test that writes a file does it in one of these.
class ScratchDirectory {
public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  /// The absolute name of a file in the directory.
  std::string Path(std::string_view name) const;
  /// Writes a file and returns its absolute name.
  std::string Write(std::string_view name, std::string_view content) const;
  /// The content of a file; empty when there is none.
  std::string Read(std::string_view name) const;
  bool Has(std::string_view name) const;

private:
  std::filesystem::path previous;
  std::filesystem::path directory;
};

}  // namespace kelmor
