#pragma once

#include "foundation/containers/array.h"

namespace kelmor {

class CsgModel;
class Mesh;

/// Halves each edge of a single segment whose ends another such edge joins too, or whose segment
/// passes through a mesh point. Either would leave a face without area.
///
/// Edges with the same entry in `originals` are copies of each other, and are halved together.
void SplitShortEdges(const CsgModel& model, const Array<int>& originals, Mesh& mesh);

}  // namespace kelmor
