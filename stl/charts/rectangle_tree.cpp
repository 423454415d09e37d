/*
 * Holds a changing set of rectangles in a tree of groups linked by number, with 0 for none. Add
 * walks down from the top to level 0, widening the extents it passes, and Enter stores the
 * rectangle there. A group that fills is split, which may fill its parent in turn and finally put
 * a new top above the old one. Remove takes out emptied groups on the way up and then tightens the
 * extents above. Between calls each group has at least one free slot, and a parent's extent for a
 * group equals that group's union.
 */
#include "stl/charts/rectangle_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace kelmor {

// The group must have a member, since the first extent is taken unconditionally.
auto RectangleTree::Group::Union() const -> Extent {
  Extent all = extents[0];
  for (int k = 1; k < count; ++k) all = extents[k] < all ? extents[k] : all;
  return all;
}

unsigned RectangleTree::Group::Within(Extent limits) const {
  using Bits = int __attribute__((vector_size(sizeof(Extent))));
  Bits above{};
#pragma GCC unroll 8
  for (int k = 0; k < groupSize; ++k) above |= (extents[k] > limits) & (1 << k);
  // Slots from `count` on may hold old extents, so they are masked out: a count of 3 leaves the
  // bits 0b111.
  return ((1U << count) - 1) & ~(above[0] | above[1] | above[2] | above[3]);
}

int RectangleTree::Group::BestFor(Extent extent) const {
  // Among those that need not grow at all, the smallest is best.
  constexpr float sizeWeight = 0.01F;
  float least = std::numeric_limits<float>::infinity();
  int best = 0;
  for (int k = 0; k < count; ++k) {
    const Extent grown = extent < extents[k] ? extent : extents[k];
    // Maxima are negated, so the first difference sums to the growth in width plus height, and the
    // second term adds a hundredth of the grown size. Taking in a unit square costs a 2 by 2
    // member that contains it 0.04, but a 1 by 0.5 member inside it 0.5 + 0.02.
    const Extent costs = (extents[k] - grown) - sizeWeight * grown;
    const float cost = (costs[0] + costs[2]) + (costs[1] + costs[3]);
    best = cost < least ? k : best;
    least = std::min(cost, least);
  }
  return best;
}

// The member must be in the group. Old numbers may remain behind the live ones, but the search
// meets the live one first.
int RectangleTree::Group::PositionOf(int member) const {
  return static_cast<int>(std::ranges::find(members, member) - members.begin());
}

// Far more than the rounding of a coordinate to single precision, 2^-24 of it, and far less than
// anything that the outline tells apart.
constexpr double roundingSlack = 1e-6;

RectangleTree::SegmentLine::SegmentLine(const Point2d& a, const Point2d& b)
    : start(a),
      across(a.y - b.y, b.x - a.x),
      reach(std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y)})) {}

bool RectangleTree::SegmentLine::Misses(Extent extent) const {
  const double minX = extent[0];
  const double minY = extent[1];
  const double maxX = -extent[2];
  const double maxY = -extent[3];
  const Point2d centre(0.5 * (minX + maxX), 0.5 * (minY + maxY));
  const double slack =
      roundingSlack *
      (std::max({std::abs(minX), std::abs(minY), std::abs(maxX), std::abs(maxY)}) + reach);
  const double halfWidth = 0.5 * (maxX - minX) + slack;
  const double halfHeight = 0.5 * (maxY - minY) + slack;
  const double offset = across * (centre - start);
  // Both sides carry the segment's length as a factor, so no root is needed. For a segment from
  // (0, 0) to (4, 4), `across` is (-4, 4); a box from (2, 0) to (3, 1) has offset -8 against a
  // half extent of 4, and is missed.
  return std::abs(offset) > std::abs(across.x) * halfWidth + std::abs(across.y) * halfHeight;
}

auto RectangleTree::ExtentOf(const Point2d& a, const Point2d& b) -> Extent {
  const auto least = [](double p, double q) {
    // The clamp keeps the values finite in single precision. Infinite ones would give NaN when
    // BestFor subtracts them.
    return static_cast<float>(std::clamp(std::min(p, q), -1e30, 1e30));
  };
  return Extent{least(a.x, b.x), least(a.y, b.y), least(-a.x, -b.x), least(-a.y, -b.y)};
}

void RectangleTree::Clear() {
  groups.Clear();
  groupOf.Clear();
  top = AddGroup(0);
}

int RectangleTree::AddGroup(int level) { return groups.Append({.level = level}); }

int RectangleTree::Add(const Point2d& a, const Point2d& b) {
  const Extent extent = ExtentOf(a, b);
  int at = top;
  while (groups[at].level > 0) {
    Group& group = groups[at];
    const int k = group.BestFor(extent);
    group.extents[k] = extent < group.extents[k] ? extent : group.extents[k];
    at = group.members[k];
  }
  // The number must exist before Enter runs, because Enter, and a split it sets off, write the
  // final group into this entry.
  const int number = groupOf.Append(at);
  Enter(at, number, extent);
  return number;
}

/// A group that this fills is split at once, so there is always room.
void RectangleTree::Enter(int group, int member, Extent extent) {
  Group& host = groups[group];
  host.extents[host.count] = extent;
  host.members[host.count] = member;
  (host.level == 0 ? groupOf[member] : groups[member].parent) = group;
  if (++host.count == groupSize) Split(group);
}

/// Moves half of the members, those further along the longer side, into a new group beside it.
void RectangleTree::Split(int group) {
  // A copy, because the entries are overwritten below and adding a group may move the storage.
  const Group full = groups[group];
  const Extent all = full.Union();
  // Each sum is minus the length of a side. A width of 5 and a height of 2 give -5 < -2, and so
  // axis 0.
  const int axis = all[0] + all[2] < all[1] + all[3] ? 0 : 1;
  std::array<int, groupSize> order{};
  std::iota(order.begin(), order.end(), 0);
  std::ranges::sort(order, {},
                    [&](int k) { return full.extents[k][axis] - full.extents[k][axis + 2]; });

  const int sibling = AddGroup(full.level);
  // Each half then receives four members, so entering them cannot split again.
  groups[group].count = 0;
  for (int i = 0; i < groupSize; ++i) {
    Enter(i < groupSize / 2 ? group : sibling, full.members[order[i]], full.extents[order[i]]);
  }

  // Either branch leaves `group` with a valid parent and a fitted extent there before the sibling
  // is entered, since that may split the parent and redistribute its members.
  if (group == top) {
    top = AddGroup(full.level + 1);
    Enter(top, group, groups[group].Union());
  } else {
    Group& parent = groups[full.parent];
    parent.extents[parent.PositionOf(group)] = groups[group].Union();
  }
  Enter(groups[group].parent, sibling, groups[sibling].Union());
}

void RectangleTree::Remove(int number) {
  // A group that is left empty goes too.
  for (int member = number, at = std::exchange(groupOf[number], 0); at != 0;) {
    Group& group = groups[at];
    const int k = group.PositionOf(member);
    --group.count;
    // The last member fills the gap; the order within a group carries no meaning.
    group.members[k] = group.members[group.count];
    group.extents[k] = group.extents[group.count];
    if (group.count > 0) return RefitAbove(at);
    // This matters for the top: once empty it must take rectangles directly again, whatever its
    // level was. Its parent is 0, which ends the loop.
    group.level = 0;
    member = std::exchange(at, group.parent);
  }
}

void RectangleTree::RefitAbove(int group) {
  for (; group != top; group = groups[group].parent) {
    Group& parent = groups[groups[group].parent];
    const Extent fitted = groups[group].Union();
    const Extent before = std::exchange(parent.extents[parent.PositionOf(group)], fitted);
    const auto changed = before != fitted;
    // If the extent stays the same, those further up do too.
    if ((changed[0] | changed[1] | changed[2] | changed[3]) == 0) return;
  }
}

}  // namespace kelmor
