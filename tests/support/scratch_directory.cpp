/*
 * Makes a uniquely named directory under the system's temporary one, works in it, and returns to
 * the previous directory before deleting it.
 */
#include "tests/support/scratch_directory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kelmor {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() : previous(fs::current_path()) {
  std::string pattern = fs::temp_directory_path() / "kelmor-XXXXXX";
  // mkdtemp writes the unique suffix into the string itself, so the pattern holds the real name
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  directory = pattern;
  fs::current_path(directory);
}

ScratchDirectory::~ScratchDirectory() {
  fs::current_path(previous);
  fs::remove_all(directory);
}

std::string ScratchDirectory::Path(std::string_view name) const { return directory / name; }

std::string ScratchDirectory::Write(std::string_view name, std::string_view content) const {
  // The stream is a temporary, so the file is closed before its name is returned.
  std::ofstream(Path(name), std::ios::binary) << content;
  return Path(name);
}

std::string ScratchDirectory::Read(std::string_view name) const {
  std::ostringstream content;
  content << std::ifstream(Path(name), std::ios::binary).rdbuf();
  return content.str();
}

bool ScratchDirectory::Has(std::string_view name) const { return fs::exists(directory / name); }

}  // namespace kelmor
