#pragma once

namespace kelmor {

class Mesh;
struct MeshingParameters;

enum class VolumeResult {
  Done = 0,                 ///< Every subdomain is filled, or a stop was requested.
  OpenQuads = 1,            ///< Prisms and pyramids could not cover every quadrilateral.
  OpenFaces = 3,            ///< A subdomain is still open after `tetattempts` attempts.
  InconsistentSurface = 5,  ///< The surface of a subdomain is not closed; nothing was meshed.
  CrossingSurface = 6,  ///< A surface read from a file passes through itself; nothing was meshed.
};

/// Fills every subdomain of a closed surface mesh with volume elements: prisms and pyramids on the
/// quadrilaterals, then Delaunay tetrahedra, then the advancing front for whatever is left.
/// A surface that was read from a file is first checked for elements that pass through each other.
/// The surface is not changed. After a failure the mesh keeps the elements made so far.
///
/// `parameters.classlimit` and `parameters.ruletolerance` keep the values of the tetrahedral pass.
[[nodiscard]] VolumeResult MeshVolume(MeshingParameters& parameters, Mesh& mesh);

}  // namespace kelmor
