#pragma once

#include "geometry/csg/analysis/special_points.h"

namespace kelmor {

class Mesh;

/// Traces the edges that leave the special points and adds them to the mesh as segments no longer
/// than h, one copy for each face along them and with that face on their left. The twin of an edge
/// under an identification is copied from it. Closed surfaces and tips get their seeds.
///
/// The `si` of the segments is a surface number. False, after an error that says where, when a line
/// had to be given up; a stop request is no failure.
[[nodiscard]] bool FindAndMeshEdges(const CsgModel& model, const Array<SpecialPoint>& points,
                                    double h, Mesh& mesh);

}  // namespace kelmor
