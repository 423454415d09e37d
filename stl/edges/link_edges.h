#pragma once

#include "foundation/containers/array.h"
#include "stl/edges/feature_edges.h"
#include "stl/edges/stl_line.h"

namespace kelmor {

/// Chains the feature edges into measured lines, each edge into exactly one. A line ends where the
/// number of edges is not two, at a line end point, and at a turn of more than `edgecornerangle`,
/// which becomes such a point.
Array<STLLine> LinkEdges(const STLTopology& surface, STLFeatureEdges& edges);

}  // namespace kelmor
