#pragma once

#include <string>
#include <string_view>

#include "stl/topology/stl_topology.h"

namespace kelmor {

// Each writer reports a file that it cannot write as a file error, and returns false.

/// ASCII STL, followed by the points and triangles as "geom.surf" in the current directory.
[[nodiscard]] bool WriteAscii(const STLTopology& surface, const std::string& fileName);

/// Binary STL with the most significant byte first, the reverse of what other programs expect.
/// `header` is cut at 80 bytes.
[[nodiscard]] bool WriteBinary(const STLTopology& surface, const std::string& fileName,
                               std::string_view header);

/// The corners of the triangles and the ends of the confirmed edges, as text.
[[nodiscard]] bool WriteSTLE(const STLTopology& surface, const std::string& fileName);

}  // namespace kelmor
