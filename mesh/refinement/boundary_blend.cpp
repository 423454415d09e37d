/*
 * Blends boundary points between the valid and the wanted positions. Place computes from these two
 * stored states, not from the mesh's current positions, so trying several lambdas accumulates
 * nothing.
 */
#include "mesh/refinement/boundary_blend.h"

namespace kelmor {

BoundaryBlend::BoundaryBlend(Mesh& target, const Array<IndexPair>& parents)
    : mesh(target), should(mesh.points), can(mesh.points), boundary(mesh.points.Size()) {
  // Ascending order matters: both parents must have their valid positions already.
  for (const int point : parents.Indices()) {
    const auto [a, b] = parents[point];
    if (a != 0) can[point] = Center(can[a], can[b]);
  }
  for (const SurfaceElement& element : mesh.surfaceElements) {
    for (const int point : element.Points()) boundary.Set(point);
  }
}

void BoundaryBlend::Place(double lambda) {
  for (const int i : mesh.points.Indices()) {
    // Measured from the wanted end, so that lambda = 1 reaches the geometry exactly.
    mesh.points[i] = IsOnBoundary(i) ? should[i] + (1 - lambda) * (can[i] - should[i]) : can[i];
  }
  mesh.RenewTimeStamp();
}

}  // namespace kelmor
