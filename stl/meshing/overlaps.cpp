#include "stl/meshing/overlaps.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "foundation/containers/index_map.h"
#include "foundation/containers/table.h"

namespace kelmor {
namespace {

/// Two faces within one loop of three segments get the same triangle, back to back.
void FlagTwins(Mesh& mesh) {
  IndexMap<IndexTriple, int> firstWithCorners(mesh.surfaceElements.Size());
  for (const int number : mesh.surfaceElements.Indices()) {
    SurfaceElement& element = mesh.surfaceElements[number];
    if (element.IsDeleted() || element.np != 3) continue;
    const auto corners = IndexTriple(element.PNum(1), element.PNum(2), element.PNum(3)).Sorted();
    if (firstWithCorners.Insert(corners, number)) continue;
    element.overlapFlag = mesh.surfaceElements[firstWithCorners[corners]].overlapFlag = true;
  }
}

/// The corner of a triangle, by the far ends of its two sides.
struct Wedge {
  int element = 0;
  IndexPair ends;
};

/// Whether two wedges at `apex` have a ray in common. They are convex, so that is the ray in which
/// the second passes through the plane of the first. It lies within the second however it is
/// rounded, and so wedges side by side in one plane never cross.
bool WedgesCross(const Array<Point3d>& points, int apex, IndexPair first, IndexPair second) {
  if (first.Contains(second.i1) || first.Contains(second.i2)) return false;
  const auto side = [&](int end) { return points[end] - points[apex]; };
  const Vec3d normal = Cross(side(first.i1), side(first.i2));
  const double height1 = normal * side(second.i1);
  const double height2 = normal * side(second.i2);
  if ((height1 < 0) == (height2 < 0)) return false;
  const Vec3d ray = std::abs(height2) * side(second.i1) + std::abs(height1) * side(second.i2);
  return Cross(side(first.i1), ray) * normal > 0 && Cross(ray, side(first.i2)) * normal > 0;
}

void FlagCrossingCorners(Mesh& mesh) {
  Table<Wedge> wedgesAt(mesh.points.Size());
  for (const int number : mesh.surfaceElements.Indices()) {
    const SurfaceElement& element = mesh.surfaceElements[number];
    if (element.IsDeleted() || element.np != 3) continue;
    for (int k = 1; k <= 3; ++k) {
      wedgesAt.Add(element.PNum(k), {number, {element.PNumMod(k + 1), element.PNumMod(k + 2)}});
    }
  }

  for (const int point : wedgesAt.Indices()) {
    const std::span<const Wedge> fan = wedgesAt[point];
    for (std::size_t i = 0; i < fan.size(); ++i) {
      for (const Wedge& earlier : fan.first(i)) {
        if (!WedgesCross(mesh.points, point, earlier.ends, fan[i].ends)) continue;
        mesh.surfaceElements[earlier.element].overlapFlag = true;
        mesh.surfaceElements[fan[i].element].overlapFlag = true;
      }
    }
  }
}

}  // namespace

bool FlagOverlaps(Mesh& mesh) {
  mesh.CheckOverlappingBoundary();
  FlagTwins(mesh);
  FlagCrossingCorners(mesh);
  return std::ranges::any_of(mesh.surfaceElements, &SurfaceElement::overlapFlag);
}

}  // namespace kelmor
