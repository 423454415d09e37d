#pragma once

#include "mesh/meshing_job.h"

namespace kelmor {

class Mesh;
class MeshSlot;
class SplineGeometry2d;
struct MeshingParameters;

/// Puts a new planar mesh into the slot and fills it, one face per domain of the geometry, with
/// elements no larger than `parameters.meshsize`. A domain whose boundary is open or runs the wrong
/// way, that overlaps another, or that the mesher cannot close even with smaller elements, is named
/// in an error message and fails the job.
[[nodiscard]] MeshingOutcome GenerateMesh2d(const SplineGeometry2d& geometry, MeshSlot& slot,
                                            const MeshingParameters& parameters);

/// Improves a finished planar mesh by swapping, smoothing and combining.
void Optimize2d(Mesh& mesh);

}  // namespace kelmor
