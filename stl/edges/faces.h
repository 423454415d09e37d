#pragma once

#include "stl/stl_geometry.h"

namespace kelmor {

/// Numbers the regions that the feature edges bound: sets `nofaces` and each triangle's `facenum`.
void BuildFaces(STLGeometry& geometry);

/// Counts and reports the connected pieces of the surface.
int GetNOBodys(const STLTopology& surface);

/// The mesher starts from lines, so a face that no edge touches, such as a sphere, gets the border
/// of its first chart as feature edges. It remains one face.
void AddFaceEdges(STLGeometry& geometry);

}  // namespace kelmor
