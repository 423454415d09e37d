#pragma once

#include <string>

#include "foundation/text/text_reader.h"
#include "stl/stl_geometry.h"

namespace kelmor {

/// Confirms the edges along the chains of nodes in an ".edg" file, after storing the statuses for
/// undo. A node that is no point of the geometry is reported and breaks its chain. A malformed file
/// is a file error, changes nothing and gives false.
[[nodiscard]] bool ImportExternalEdges(STLGeometry& geometry, const std::string& fileName);
[[nodiscard]] bool ReadExternalEdges(STLGeometry& geometry, TextReader& reader);

}  // namespace kelmor
