#pragma once

#include <string>
#include <string_view>

#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {

/// Writes the mesh in an export format: "neutral", "surface", "varn", "varnml", "varn2d", "Abaqus",
/// "PERMAS", "Feap", "DIFFPACK", "DIFFPACK2", "TOCHNOG", "STL" or "VRML".
///
/// Elements that the format cannot hold are split conformingly, on a copy. When the format is
/// unknown, does not suit the mesh or cannot be written, an error is printed and no file is left.
/// Of the parameters, `inverttets` and `inverttrigs` are read.
[[nodiscard]] bool ExportMesh(const Mesh& mesh, const std::string& fileName,
                              std::string_view format, const MeshingParameters& parameters);

/// The names of the export formats, as `ExportMesh` takes them, with the separator between them.
[[nodiscard]] std::string ExportFormatNames(std::string_view separator);

}  // namespace kelmor
