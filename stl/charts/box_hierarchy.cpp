/*
 * Builds the tree that the searches of the class walk. The constructor reduces each box to its
 * centre, and Build cuts the list of centres in place, down to leaves of at most six, at the
 * positions that Divide returns. A parent is stored first, then its whole first subtree, then the
 * second, so one child number per node is enough.
 */
#include "stl/charts/box_hierarchy.h"

#include <array>

namespace kelmor {

struct BoxHierarchy::Centre {
  std::array<float, 3> place;  ///< Relative to the first item.
  int item;
};

BoxHierarchy::BoxHierarchy(std::span<const Box3d> boxes) : items(boxes.size()) {
  if (boxes.empty()) return;
  const auto toFloat = [](double x) { return static_cast<float>(std::clamp(x, -1e30, 1e30)); };
  // Near 1e9 a float steps by 64, so centres a unit apart could coincide there; measured from the
  // first box they stay distinct.
  const Point3d origin = boxes[0].Center();
  std::vector<Centre> centres(boxes.size());
  for (int item = 0; item < std::ssize(boxes); ++item) {
    const Vec3d place = boxes[item].Center() - origin;
    centres[item] = {{toFloat(place.x), toFloat(place.y), toFloat(place.z)}, item};
  }
  nodes.reserve(2 * boxes.size() / 3);
  Build(boxes, centres, 0, static_cast<int>(boxes.size()));
}

/// Cuts across the axis on which the centres spread most, and returns how many lie before the cut.
/// It is made in the middle, which takes one sweep without a branch, unless that is too lopsided to
/// keep the tree shallow; then at the median.
int BoxHierarchy::Divide(std::span<Centre> centres) {
  constexpr int leastShare = 8;
  std::array<float, 3> low = centres[0].place;
  std::array<float, 3> high = low;
  for (const Centre& centre : centres) {
    const auto [x, y, z] = centre.place;
    low = {std::min(low[0], x), std::min(low[1], y), std::min(low[2], z)};
    high = {std::max(high[0], x), std::max(high[1], y), std::max(high[2], z)};
  }
  const std::array<float, 3> size = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
  const auto axis = std::ranges::max_element(size) - size.begin();
  const float middle = low[axis] + size[axis] / 2;

  const int count = static_cast<int>(centres.size());
  int before = 0;
  // Entries ahead of `before` lie under the middle. Each entry is swapped to position `before`,
  // which moves on if the entry belongs there: with middle 5, 7 2 9 3 becomes 2 3 7 9 and `before`
  // ends at 2.
  for (Centre& centre : centres) {
    const bool isBefore = centre.place[axis] < middle;
    std::swap(centre, centres[before]);
    before += isBefore ? 1 : 0;
  }
  if (std::min(before, count - before) > count / leastShare) return before;

  // Centres that all coincide arrive here with `before` 0. Half the count leaves neither side
  // empty, so the recursion in Build ends.
  std::ranges::nth_element(centres, centres.begin() + count / 2, {},
                           [axis](const Centre& centre) { return centre.place[axis]; });
  return count / 2;
}

int BoxHierarchy::Build(std::span<const Box3d> boxes, std::span<Centre> centres, int begin,
                        int end) {
  constexpr int leafSize = 6;
  const int index = static_cast<int>(nodes.size());
  nodes.emplace_back();
  // Kept in a local and stored last, since building the children can move the vector's memory.
  Node node{Box3d::Empty(), 0, begin, end};
  const auto enclose = [&node](const Box3d& box) {
    node.box.AddPoint(box.PMin());
    node.box.AddPoint(box.PMax());
  };
  if (end - begin <= leafSize) {
    for (int i = begin; i < end; ++i) {
      items[i] = centres[i].item;
      enclose(boxes[items[i]]);
    }
  } else {
    const int cut = begin + Divide(centres.subspan(begin, end - begin));
    const int firstChild = Build(boxes, centres, begin, cut);
    node.secondChild = Build(boxes, centres, cut, end);
    enclose(nodes[firstChild].box);
    enclose(nodes[node.secondChild].box);
  }
  nodes[index] = node;
  return index;
}

}  // namespace kelmor
