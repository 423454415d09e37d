/*
 * Keeps rectangles in levels of groups of eight, where slot k of a group bounds group k of its row
 * of eight one level down. Dividing a zero-based number by eight gives the group, and the
 * remainder the slot, so no links are stored. Add widens the slots on the way up, and Remove
 * recomputes them. Empty slots stay infinite, which leaves a minimum over all eight unaffected.
 */
#include "stl/charts/rectangle_pyramid.h"

#include <algorithm>

namespace kelmor {

void RectanglePyramid::Group::Enclose(int k, const Group& below) {
  Extent all = below.members[0];
  for (const Extent member : below.members) all = member < all ? member : all;
  members[k] = all;
  present = below.present != 0 ? present | 1U << k : present & ~(1U << k);
}

// A member is out when one component exceeds its limit. For a query from 2 to 5 in x the limits
// are 5 and -2, so a member from 6 to 8 fails by 6 > 5.
unsigned RectanglePyramid::Group::Within(Extent limits) const {
  using Bits = int __attribute__((vector_size(sizeof(Extent))));
  Bits above{};
  for (int k = 0; k < groupSize; ++k) above |= (members[k] > limits) & (1 << k);
  return present & ~(above[0] | above[1] | above[2] | above[3]);
}

auto RectanglePyramid::ExtentOf(const Point2d& a, const Point2d& b) -> Extent {
  const auto least = [](double p, double q) { return static_cast<float>(std::min(p, q)); };
  return Extent{least(a.x, b.x), least(a.y, b.y), least(-a.x, -b.x), least(-a.y, -b.y)};
}

void RectanglePyramid::Clear() {
  levels.resize(1);
  levels[0].assign(1, {});
  count = 0;
}

int RectanglePyramid::Add(const Point2d& a, const Point2d& b) {
  const Extent extent = ExtentOf(a, b);
  std::size_t member = count;
  for (std::size_t level = 0; level < levels.size(); ++level, member /= groupSize) {
    // The ninth rectangle has member 8, so 8 / 8 = 1 calls for a second group. This comes before
    // the reference below is taken, because adding may move the levels.
    if (member / groupSize == levels[level].size()) AddGroup(level);
    Group& group = levels[level][member / groupSize];
    Extent& around = group.members[member % groupSize];
    around = extent < around ? extent : around;
    group.present |= 1U << member % groupSize;
  }
  return ++count;
}

void RectanglePyramid::AddGroup(std::size_t level) {
  levels[level].emplace_back();
  if (level + 1 < levels.size()) return;
  Group top;
  // The old top becomes slot 0; Add enters the new group as its loop goes on to this level.
  top.Enclose(0, levels[level][0]);
  levels.push_back({top});
}

void RectanglePyramid::Remove(int number) {
  const Group nothing;
  const Group* below = &nothing;
  int member = number - 1;
  for (std::vector<Group>& level : levels) {
    Group& group = level[member / groupSize];
    group.Enclose(member % groupSize, *below);
    below = &group;
    member /= groupSize;
  }
}

}  // namespace kelmor
