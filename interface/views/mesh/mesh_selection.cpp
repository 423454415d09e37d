/*
 * Keeps a user's selection meaningful while the mesh changes. `Pick` stores the element with its
 * nodes and the point with its position, and `DropStale` later compares these with the mesh, as a
 * number alone may have been given to something else.
 */
#include "interface/views/mesh/mesh_selection.h"

#include <string>

#include "foundation/messages/messages.h"

namespace kelmor {

void MeshSelection::Pick(const Mesh& mesh, int surfaceElement) {
  DropStale(mesh);
  // Saved before the reset, because the edge is sought between the old point and the new one.
  const int previousPoint = point;
  face = element = point = edge = none;
  if (!mesh.surfaceElements.InRange(surfaceElement)) return;

  const SurfaceElement& picked = mesh.surfaceElements[surfaceElement];
  element = surfaceElement;
  elementPoints = picked.pnum;
  face = picked.index;
  // Repeated picks walk round the nodes: with `np` 3, a counter of 1 becomes 2, then 3, then 1. A
  // counter of 4 left by a larger element becomes 2, so it is in range again.
  cornerCounter = cornerCounter % picked.np + 1;
  point = picked.PNum(cornerCounter);
  position = mesh.points[point];

  std::string nodes;
  for (const int node : picked.Points()) nodes += Join(node, " ");
  OutputMessage(Join("select element ", element, " on face ", face, "\nNodes: ", nodes,
                     "\nselected point: ", point, "\n"));
  SelectEdgeBetween(mesh, point, previousPoint);
}

void MeshSelection::SelectEdgeBetween(const Mesh& mesh, int a, int b) {
  for (const Segment& segment : mesh.segments) {
    if ((segment.p1 == a && segment.p2 == b) || (segment.p1 == b && segment.p2 == a)) {
      // The search goes on, so the last of several matching segments decides.
      edge = segment.edgenr;
      OutputMessage(Join("seledge = ", edge, "\n"));
    }
  }
}

void MeshSelection::DropStale(const Mesh& mesh) {
  if (mesh.majorTimeStamp != meshMajorStamp) face = element = point = edge = none;
  meshMajorStamp = mesh.majorTimeStamp;

  if (!mesh.surfaceElements.InRange(element) ||
      mesh.surfaceElements[element].pnum != elementPoints) {
    element = none;
  }
  if (!mesh.points.InRange(point) || mesh.points[point] != position) point = none;
}

}  // namespace kelmor
