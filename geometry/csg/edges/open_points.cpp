/*
 * Keeps a dense list of the open numbers, each number's place in that list and a search tree in
 * step, so that removal needs no scan.
 */
#include "geometry/csg/edges/open_points.h"

#include <algorithm>

namespace kelmor {

namespace {

Box3d BoxAround(const Array<SpecialPoint>& points) {
  Box3d box(points.Empty() ? Point3d() : points[1].p);
  for (const SpecialPoint& point : points) box.AddPoint(point.p);
  return box;
}

}  // namespace

OpenPoints::OpenPoints(const Array<SpecialPoint>& all) : points(all), tree(BoxAround(all)) {
  for (const int i : points.Indices()) {
    positions.Append(numbers.Append(i));
    tree.Insert(points[i].p, i);
  }
}

void OpenPoints::Remove(int number) {
  // The last number takes over the freed place before it is moved there. `number` must still be
  // open, since a position of 0 is no place in the list.
  positions[numbers.Last()] = positions[number];
  numbers.DeleteElement(positions[number]);
  positions[number] = 0;
  tree.Remove(number);
}

void OpenPoints::Near(const Point3d& p, double reach, Array<int>& found) const {
  Box3d box(p);
  box.Increase(reach);
  tree.GetIntersecting(box, found);
  std::sort(found.begin(), found.end(),
            [this](int a, int b) { return positions[a] < positions[b]; });
}

}  // namespace kelmor
