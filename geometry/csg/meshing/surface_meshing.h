#pragma once

#include <string>

#include "foundation/containers/array.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

class CsgModel;
class Mesh;

/// Why a surface mesh is of no use.
struct SurfaceFault {
  /// A place at which the mesh went wrong, with the size of its elements there.
  struct Spot {
    Point3d p;
    double size = 0;
  };

  explicit operator bool() const { return !message.empty(); }

  std::string message;  ///< Says what and where; empty when all is well.
  Array<Spot> spots;    ///< Empty when a finer mesh would not help.
};

/// Meshes and optimises every face that the mesh's segments bound, or copies it from its partner
/// under an identification. The mesh has no elements yet. A stop request is no fault.
[[nodiscard]] SurfaceFault MeshCsgSurfaces(const CsgModel& model, Mesh& mesh);

}  // namespace kelmor
