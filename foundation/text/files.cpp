#include "foundation/text/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

namespace fs = std::filesystem;

std::string Cause() { return std::generic_category().message(errno); }

/// The file that a name finally stands for: a symbolic link is replaced by what it points to, so
/// that the link stays and its target gets the new content.
fs::path Destination(const std::string& fileName) {
  constexpr int deepestLinks = 40;
  fs::path path = fileName;
  std::error_code failed;
  for (int depth = 0; depth < deepestLinks && fs::is_symlink(path, failed); ++depth) {
    const fs::path target = fs::read_symlink(path, failed);
    if (failed) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

/// Creates a new empty file beside the destination, with the permissions that a new file of that
/// name would get (those of the file it replaces, when there is one), and returns its name; empty,
/// with errno set, when the folder takes no new file.
fs::path CreateSibling(const fs::path& destination) {
  // A name left by a run that was killed, with the same process number, is passed over.
  constexpr int attempts = 100;
  static std::atomic<int> created = 0;
  struct stat replaced {};
  const bool replaces = ::stat(destination.c_str(), &replaced) == 0;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    fs::path sibling = destination;
    sibling.replace_filename("." + destination.filename().string() + ".kelmor-" +
                             std::to_string(::getpid()) + "-" + std::to_string(++created));
    const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {};
    if (replaces) static_cast<void>(::fchmod(fd, replaced.st_mode & 0777));
    ::close(fd);
    return sibling;
  }
  errno = EEXIST;
  return {};
}

bool WriteInPlace(const fs::path& path, const std::function<void(std::ostream&)>& write) {
  std::ofstream out(path, std::ios::binary);
  if (!out.is_open()) return false;
  write(out);
  out.close();
  return !out.fail();
}

void ReportWriteError(const std::string& fileName, const std::string& cause) {
  PrintFileError("cannot write ", fileName, ": ", cause);
}

/// A file written while files are held: complete under the name of its sibling.
struct HeldFile {
  fs::path sibling;
  fs::path destination;
  std::string fileName;  ///< As the caller named it.
};

bool holding = false;
std::vector<HeldFile> heldFiles;

/// The same for every name of one file, also for one that does not exist yet.
fs::path Identity(const fs::path& destination) {
  std::error_code failed;
  const fs::path canonical = fs::weakly_canonical(destination, failed);
  return failed ? fs::absolute(destination, failed).lexically_normal() : canonical;
}

/// Only the last content written for a destination is placed.
void Hold(HeldFile file) {
  const fs::path identity = Identity(file.destination);
  std::erase_if(heldFiles, [&](const HeldFile& earlier) {
    if (Identity(earlier.destination) != identity) return false;
    std::error_code ignored;
    fs::remove(earlier.sibling, ignored);
    return true;
  });
  heldFiles.push_back(std::move(file));
}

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
  const fs::path destination = Destination(fileName);
  std::error_code failed;
  const fs::file_status status = fs::status(destination, failed);
  if (fs::is_directory(status)) {
    ReportWriteError(fileName, "it is a folder");
    return false;
  }
  // A device or a pipe is written as it is: it cannot be replaced, and holds nothing to keep.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    if (WriteInPlace(destination, write)) return true;
    ReportWriteError(fileName, Cause());
    return false;
  }

  // The content goes into a file of its own, which takes the name only once it is complete, so
  // that a failed write leaves the file of that name as it was.
  const fs::path sibling = CreateSibling(destination);
  if (sibling.empty()) {
    // A folder closed to new files may still hold a file open to writing; that one can only be
    // overwritten where it is.
    const bool closedFolder = errno == EACCES;
    if (closedFolder && fs::exists(status) && ::access(destination.c_str(), W_OK) == 0 &&
        WriteInPlace(destination, write)) {
      return true;
    }
    ReportWriteError(fileName, Cause());
    return false;
  }
  const bool written = WriteInPlace(sibling, write);
  const std::string cause = Cause();
  if (written && holding) {
    Hold({sibling, destination, fileName});
    return true;
  }
  if (written && ::rename(sibling.c_str(), destination.c_str()) == 0) return true;
  ReportWriteError(fileName, written ? Cause() : cause);
  fs::remove(sibling, failed);
  return false;
}

std::string WriteObstacle(const std::string& fileName) {
  const fs::path destination = Destination(fileName);
  std::error_code failed;
  const fs::file_status status = fs::status(destination, failed);
  if (fs::is_directory(status)) return "it is a folder";
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    return ::access(destination.c_str(), W_OK) == 0 ? "" : Cause();
  }
  const fs::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
  const fs::file_status folderStatus = fs::status(folder, failed);
  if (!fs::exists(folderStatus)) return "there is no folder " + folder.string();
  if (!fs::is_directory(folderStatus)) return folder.string() + " is no folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "the folder " + folder.string() + " takes no new file: " + Cause();
  }
  return "";
}

void HoldWrittenFiles() {
  DiscardHeldFiles();
  holding = true;
}

bool PlaceHeldFiles() {
  holding = false;
  bool placed = true;
  for (const HeldFile& file : heldFiles) {
    if (::rename(file.sibling.c_str(), file.destination.c_str()) == 0) continue;
    ReportWriteError(file.fileName, Cause());
    std::error_code ignored;
    fs::remove(file.sibling, ignored);
    placed = false;
  }
  heldFiles.clear();
  return placed;
}

void DiscardHeldFiles() {
  holding = false;
  for (const HeldFile& file : heldFiles) {
    std::error_code ignored;
    fs::remove(file.sibling, ignored);
  }
  heldFiles.clear();
}

}  // namespace kelmor
