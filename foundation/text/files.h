#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace kelmor {

/// The bytes of the file. When it cannot be read, prints a file error that names it and the cause.
[[nodiscard]] std::optional<std::string> ReadFile(const std::string& fileName);

/// Has `write` fill a new file in the folder of `fileName`, and gives it that name once it is
/// complete. When the file cannot be created or written, prints a file error that names the cause
/// and returns false; the file of that name is then left as it was. A symbolic link keeps its
/// place and its target gets the content; a device, such as /dev/null, is written directly.
[[nodiscard]] bool WriteFile(const std::string& fileName,
                             const std::function<void(std::ostream&)>& write);

/// Why a file of that name cannot be written, as far as that can be told without writing it (it is
/// a folder, its folder is missing or takes no new file); empty when nothing speaks against it.
[[nodiscard]] std::string WriteObstacle(const std::string& fileName);

// Files that must be written all or none, such as those of a batch run. From `HoldWrittenFiles`
// on, `WriteFile` leaves each file that it has written complete under a name of its own in the
// destination's folder; a file written again keeps only the later content. `PlaceHeldFiles`
// gives them their names, and `DiscardHeldFiles` removes them, and each ends the holding.
void HoldWrittenFiles();
/// False, with a file error for each, when a file could not be given its name.
[[nodiscard]] bool PlaceHeldFiles();
void DiscardHeldFiles();

}  // namespace kelmor
