#pragma once

namespace kelmor {

class Mesh;
struct MeshingParameters;

/// Runs the passes that `parameters.optstring3d` names, `parameters.optsteps3d` times over, with
/// `parameters.opterrpow` as the exponent of the badness. `VolumeOptimizer::RunPass` lists the
/// letters. A stop request ends it early and leaves a valid mesh.
void OptimizeVolume(const MeshingParameters& parameters, Mesh& mesh);

/// Splits and swaps until no tetrahedron folds over the boundary, or until ten rounds in a row have
/// not lowered their number. Some at sharp geometric edges may remain.
void RemoveIllegalElements(Mesh& mesh);

}  // namespace kelmor
