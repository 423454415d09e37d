#pragma once

#include "mesh/mesh.h"

namespace kelmor {

/// Calls visit(corner, corner, middle node) for each edge of a second-order element.
template <typename Record, typename Edges, typename Visitor>
void ForEachMiddleNode(const Record& element, const Edges& edges, Visitor visit) {
  int node = element.NumCorners();
  if (node == element.np || element.IsDeleted()) return;
  for (const auto& [i, j] : edges) visit(element.PNum(i), element.PNum(j), element.PNum(++node));
}

/// For each point the ends of the edge in whose middle it lies, or (0, 0).
template <typename Record, typename Edges>
Array<IndexPair> ParentsOfMiddleNodes(const Mesh& mesh, const Array<Record>& elements,
                                      const Edges& edges) {
  Array<IndexPair> parents(mesh.points.Size());
  for (const Record& element : elements) {
    ForEachMiddleNode(element, edges, [&](int a, int b, int middle) { parents[middle] = {a, b}; });
  }
  return parents;
}

/// Whether the Jacobian of a tetrahedron fails to be positive at a corner or a Gauss point.
inline bool HasIllegalJacobian(const Element& element, const Array<Point3d>& points) {
  constexpr double illegalBadness = 1e10;
  return !element.IsDeleted() && element.CalcJacobianBadness(points) > illegalBadness;
}

}  // namespace kelmor
