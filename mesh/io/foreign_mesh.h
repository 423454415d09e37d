#pragma once

#include <string>
#include <string_view>

#include "mesh/mesh.h"

namespace kelmor {

/// Fills an empty mesh from a foreign file, whose ending gives the format: ".surf", ".unv",
/// ".mesh2d" or ".mesh". The triangles of a ".mesh" bound the domains of the tetrahedra beside
/// them. On failure it prints a file error and leaves the mesh empty.
[[nodiscard]] bool ReadUserFile(Mesh& mesh, const std::string& filename);

/// The same from memory; `name` gives the format.
[[nodiscard]] bool ReadUserText(Mesh& mesh, std::string_view text, const std::string& name);

}  // namespace kelmor
