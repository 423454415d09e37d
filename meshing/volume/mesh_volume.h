#pragma once

#include "foundation/containers/array.h"
#include "mesh/surface_element.h"

namespace kelmor {

class Mesh;
struct MeshingParameters;

enum class VolumeResult {
  Done = 0,       ///< Every subdomain is filled, or a stop was requested.
  OpenQuads = 1,  ///< Prisms and pyramids could not cover every quadrilateral.
  /// A subdomain is still open after `tetattempts` attempts and those after the last.
  OpenFaces = 3,
  InconsistentSurface = 5,  ///< The surface of a subdomain is not closed; nothing was meshed.
  CrossingSurface = 6,  ///< A surface read from a file passes through itself; nothing was meshed.
  /// The surface encloses more than the most tetrahedra fill at the mesh size; nothing was meshed.
  TooManyElements = 7,
};

/// Fills every subdomain of a closed surface mesh with volume elements: prisms and pyramids on the
/// quadrilaterals, then Delaunay tetrahedra, then the advancing front for whatever is left.
/// A surface that was read from a file is first checked for elements that pass through each other.
/// The surface is not changed. After a failure the mesh keeps the elements made so far.
///
/// `parameters.classlimit` and `parameters.ruletolerance` keep the values of the tetrahedral pass.
[[nodiscard]] VolumeResult MeshVolume(MeshingParameters& parameters, Mesh& mesh);

/// The surface elements of the domain that no volume element covers, from the open elements that
/// `Mesh::FindOpenElements` found for it: after a failure, the part of the surface as it was given
/// that stays open. The other open elements are faces of elements that the volume step made.
[[nodiscard]] Array<SurfaceElement> UncoveredSurfaceElements(const Mesh& mesh, int domain);

}  // namespace kelmor
