#pragma once

#include "mesh/mesh.h"

namespace kelmor {

/// The last word on a finished mesh, before a pipeline reports success. Prints an error that says
/// where the first fault is, and changes nothing. Deleted records are skipped.
///
/// A volume mesh is valid when it has an element, each element has positive volume, no tetrahedron
/// is flat (`IsFlatTet`), and within each domain every face is met from the other side by exactly
/// one element or surface element.
///
/// A planar mesh (`dimension` 2) is valid when it has an element, each runs counter-clockwise,
/// every edge without a neighbour in its own domain is a segment, every segment is an edge, and no
/// two elements overlap. The domain of an element is the `surfnr` of its face.
[[nodiscard]] bool VerifyMesh(const Mesh& mesh);

/// Whether a tetrahedron, of any order, is so flat for its size that the rounding of its corners,
/// as in a written mesh file, could turn it over: its volume is below a millionth of the cube of
/// its longest edge, some hundred thousand times less than that of the regular tetrahedron. Any
/// other element is not.
bool IsFlatTet(const Array<Point3d>& points, const Element& element);

/// How many surface and volume elements would go flat or turn over if the points were at `moved`,
/// in any unit of length. Those that are so already do not count.
int CountElementsSpoiledBy(const Array<Point3d>& moved, const Mesh& mesh);

}  // namespace kelmor
