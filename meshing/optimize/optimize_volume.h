#pragma once

namespace kelmor {

class Mesh;
struct MeshingParameters;

/// Runs the passes that `parameters.optstring3d` names, `parameters.optsteps3d` times over, with
/// `parameters.opterrpow` as the exponent of the badness. `VolumeOptimizer::RunPass` lists the
/// letters, and then `RemoveFlatTets`. A stop request ends it early and leaves a valid mesh.
void OptimizeVolume(const MeshingParameters& parameters, Mesh& mesh);

/// Splits and swaps until no tetrahedron folds over the boundary, or until ten rounds in a row have
/// not lowered their number. Some at sharp geometric edges may remain. Then `RemoveFlatTets`.
void RemoveIllegalElements(Mesh& mesh);

/// Splits, swaps and smooths where there are tetrahedra that `IsFlatTet` finds, until none is left
/// or three rounds in a row have removed none; a mesh without one is left as it is. Returns how
/// many remain, and warns when there are any: `VerifyMesh` refuses such a mesh.
int RemoveFlatTets(Mesh& mesh);

}  // namespace kelmor
