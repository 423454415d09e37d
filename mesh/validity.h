#pragma once

#include "mesh/mesh.h"

namespace kelmor {

/// The last word on a finished mesh, before a pipeline reports success. Prints an error that says
/// where the first fault is, and changes nothing. Deleted records are skipped.
///
/// A volume mesh is valid when it has an element, each element has positive volume, and within each
/// domain every face is met from the other side by exactly one element or surface element.
///
/// A planar mesh (`dimension` 2) is valid when it has an element, each runs counter-clockwise,
/// every edge without a neighbour in its own domain is a segment, every segment is an edge, and no
/// two elements overlap. The domain of an element is the `surfnr` of its face.
[[nodiscard]] bool VerifyMesh(const Mesh& mesh);

/// How many surface and volume elements would go flat or turn over if the points were at `moved`,
/// in any unit of length. Those that are so already do not count.
int CountElementsSpoiledBy(const Array<Point3d>& moved, const Mesh& mesh);

}  // namespace kelmor
