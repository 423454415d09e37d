#include "stl/charts/box_hierarchy.h"

#include <numeric>

namespace kelmor {

BoxHierarchy::BoxHierarchy(std::span<const Box3d> boxes) : items(boxes.size()) {
  if (boxes.empty()) return;
  std::iota(items.begin(), items.end(), 0);
  std::vector<Point3d> centres;
  centres.reserve(boxes.size());
  for (const Box3d& box : boxes) centres.push_back(box.Center());
  Build(boxes, centres, 0, static_cast<int>(boxes.size()));
}

// Halves the items at the median along the axis on which their centres spread most.
int BoxHierarchy::Build(std::span<const Box3d> boxes, std::span<const Point3d> centres, int begin,
                        int end) {
  constexpr int leafSize = 4;
  const int index = static_cast<int>(nodes.size());
  nodes.push_back({Box3d::Empty(), 0, begin, end});
  const auto enclose = [&](const Box3d& box) {
    nodes[index].box.AddPoint(box.PMin());
    nodes[index].box.AddPoint(box.PMax());
  };
  if (end - begin <= leafSize) {
    for (int i = begin; i < end; ++i) enclose(boxes[items[i]]);
    return index;
  }

  Box3d spread = Box3d::Empty();
  for (int i = begin; i < end; ++i) spread.AddPoint(centres[items[i]]);
  const Vec3d size = spread.PMax() - spread.PMin();
  const double Point3d::*const axis = size.x >= std::max(size.y, size.z) ? &Point3d::x
                                      : size.y >= size.z                 ? &Point3d::y
                                                                         : &Point3d::z;
  const int middle = begin + (end - begin) / 2;
  std::nth_element(items.begin() + begin, items.begin() + middle, items.begin() + end,
                   [&](int a, int b) { return centres[a].*axis < centres[b].*axis; });

  const int firstChild = Build(boxes, centres, begin, middle);
  const int secondChild = Build(boxes, centres, middle, end);
  nodes[index].secondChild = secondChild;
  enclose(nodes[firstChild].box);
  enclose(nodes[secondChild].box);
  return index;
}

}  // namespace kelmor
