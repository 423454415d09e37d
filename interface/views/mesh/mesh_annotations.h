#pragma once

#include "mesh/mesh.h"

// What the mesh view adds to the mesh for those who hunt faults in it.

namespace kelmor {

/// The faces of the elements that a check has marked, and of `visParameters.drawelement`.
void DrawBadElements(const Mesh& mesh);

/// In the current colour: a line from the origin to each bad tetrahedron, by which a tiny one can
/// be found, and the edges of the elements around `visParameters.centerpoint`, which are also
/// listed on the console.
void DrawBadElementLines(const Mesh& mesh);

/// A line between the points of each identified pair.
void DrawIdentifiedPoints(const Mesh& mesh);

/// In the current colour, the numbers that the view parameters ask for.
void DrawMeshNumbers(const Mesh& mesh);

}  // namespace kelmor
