#include "foundation/text/files.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

std::string Cause() { return std::generic_category().message(errno); }

}  // namespace

std::optional<std::string> ReadFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::string content;
  std::array<char, 1 << 16> buffer;
  while (in) {
    in.read(buffer.data(), buffer.size());
    content.append(buffer.data(), in.gcount());
  }
  if (!in.is_open() || in.bad()) {
    PrintFileError("cannot read ", fileName, ": ", Cause());
    return std::nullopt;
  }
  return content;
}

bool WriteFile(const std::string& fileName, const std::function<void(std::ostream&)>& write) {
  std::ofstream out(fileName, std::ios::binary);
  const bool opened = out.is_open();
  if (opened) {
    write(out);
    out.close();
  }
  if (out) return true;

  PrintFileError("cannot write ", fileName, ": ", Cause());
  std::error_code ignored;
  if (opened && std::filesystem::is_regular_file(fileName, ignored)) {
    std::filesystem::remove(fileName, ignored);
  }
  return false;
}

}  // namespace kelmor
