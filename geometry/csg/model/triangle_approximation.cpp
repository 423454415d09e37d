/*
 * Collects points, normals and triangles under running numbers, and can later drop unused points
 * and renumber the triangles to match.
 */
#include "geometry/csg/model/triangle_approximation.h"

#include <utility>

namespace kelmor {

int TriangleApproximation::AddPoint(const Point3d& p) { return points.Append(p); }

int TriangleApproximation::AddNormal(const Vec3d& normal) { return normals.Append(normal); }

int TriangleApproximation::AddTriangle(Triangle triangle, bool flip) {
  // Exchanging two corners reverses the direction in which the triangle runs.
  if (flip) std::swap(triangle.vertices[1], triangle.vertices[2]);
  return triangles.Append(triangle);
}

// Needs a normal for each point in use. `newNumbers` first marks these points with 1, then holds
// their new numbers: if only the second and fourth are used, they become the first and second.
void TriangleApproximation::CompactPoints() {
  Array<int> newNumbers(points.Size());
  for (const Triangle& triangle : triangles) {
    for (const int vertex : triangle.vertices) newNumbers[vertex] = 1;
  }

  // Into new arrays: trimming leaves most points unused, and their storage is to go with them.
  const Array<Point3d> allPoints = std::exchange(points, {});
  const Array<Vec3d> allNormals = std::exchange(normals, {});
  for (const int i : allPoints.Indices()) {
    if (newNumbers[i] == 0) continue;
    newNumbers[i] = AddPoint(allPoints[i]);
    AddNormal(allNormals[i]);
  }

  for (Triangle& triangle : triangles) {
    for (int& vertex : triangle.vertices) vertex = newNumbers[vertex];
  }
}

}  // namespace kelmor
