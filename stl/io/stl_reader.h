#pragma once

#include <memory>
#include <string_view>

#include "stl/stl_geometry.h"

namespace kelmor {

// Each reader takes the content of a file, and its name for the messages. Content that is
// malformed or yields no facet is a file error and gives null. A surface that is open or wrongly
// oriented is returned all the same, with the status Error. A facet without a usable normal gets
// the one that its corners give.

/// ASCII STL. A normal that contradicts its corners is kept, with a warning.
[[nodiscard]] std::unique_ptr<STLGeometry> ReadAscii(std::string_view content,
                                                     std::string_view fileName);

/// Binary STL, in the byte order whose facet count fits the size of the content; least significant
/// byte first when both do.
[[nodiscard]] std::unique_ptr<STLGeometry> ReadBinary(std::string_view content,
                                                      std::string_view fileName);

enum class StlEncoding { Ascii, Binary };

/// Which of the two STL readers the content is for, whatever the file is named. It is binary when
/// its facet count fits its size, even when its header begins with "solid" as text does, and when
/// it holds a zero byte, which text never does (such a file is damaged, and the binary reader says
/// so).
[[nodiscard]] StlEncoding EncodingOf(std::string_view content);

/// The Tarpa triangle format.
[[nodiscard]] std::unique_ptr<STLGeometry> ReadTarpa(std::string_view content,
                                                     std::string_view fileName);

}  // namespace kelmor
