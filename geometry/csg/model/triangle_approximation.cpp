#include "geometry/csg/model/triangle_approximation.h"

#include <utility>

namespace kelmor {

int TriangleApproximation::AddPoint(const Point3d& p) { return points.Append(p); }

int TriangleApproximation::AddNormal(const Vec3d& normal) { return normals.Append(normal); }

int TriangleApproximation::AddTriangle(Triangle triangle, bool flip) {
  if (flip) std::swap(triangle.vertices[1], triangle.vertices[2]);
  return triangles.Append(triangle);
}

void TriangleApproximation::CompactPoints() {
  Array<int> newNumbers(points.Size());
  for (const Triangle& triangle : triangles) {
    for (const int vertex : triangle.vertices) newNumbers[vertex] = 1;
  }

  int kept = 0;
  for (const int i : points.Indices()) {
    if (newNumbers[i] == 0) continue;
    newNumbers[i] = ++kept;
    points[kept] = points[i];
    normals[kept] = normals[i];
  }
  points.SetSize(kept);
  normals.SetSize(kept);

  for (Triangle& triangle : triangles) {
    for (int& vertex : triangle.vertices) vertex = newNumbers[vertex];
  }
}

}  // namespace kelmor
