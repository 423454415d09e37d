#pragma once

#include <array>
#include <bit>
#include <limits>
#include <vector>

#include "foundation/geometry/vec2d.h"

namespace kelmor {

/// A changing set of rectangles in the plane, numbered from 1 in the order in which they come.
///
/// Every eight in a row have a rectangle around them, every eight of those another, and so on up.
/// Nothing is sorted, so a change takes a few instructions. Searching is quick when those that come
/// one after the other lie side by side, as they do along an outline that grows wave by wave.
/// Coordinates are compared in single precision, so a near miss may count as meeting.
class RectanglePyramid {
public:
  RectanglePyramid() { Clear(); }

  void Clear();
  /// Adds the rectangle with these opposite corners, and returns its number.
  int Add(const Point2d& a, const Point2d& b);
  void Remove(int number);

  /// Whether `test(number)` holds for one of those that meet the rectangle with these corners.
  template <typename Test>
  bool AnyIntersecting(const Point2d& a, const Point2d& b, const Test& test) const {
    const Extent own = ExtentOf(a, b);
    return AnyBelow(levels.size() - 1, 0, -Extent{own[2], own[3], own[0], own[1]}, test);
  }

private:
  /// The minimum corner and the negated maximum corner, so that a union is one minimum.
  using Extent = float __attribute__((vector_size(4 * sizeof(float))));
  static constexpr int groupSize = 8;
  static constexpr float far = std::numeric_limits<float>::infinity();

  struct Group {
    Group() { members.fill(Extent{far, far, far, far}); }

    /// Makes member k the rectangle around all of another group.
    void Enclose(int k, const Group& below);
    /// A bit for each member that is nowhere above the limits.
    unsigned Within(Extent limits) const;

    std::array<Extent, groupSize> members;
    unsigned present = 0;  ///< A bit for each member that holds anything.
  };

  static Extent ExtentOf(const Point2d& a, const Point2d& b);
  /// A second group at the top gets a new top above it.
  void AddGroup(std::size_t level);

  template <typename Test>
  bool AnyBelow(std::size_t level, int group, Extent limits, const Test& test) const {
    for (unsigned met = levels[level][group].Within(limits); met != 0; met &= met - 1) {
      const int member = groupSize * group + std::countr_zero(met);
      if (level == 0 ? test(member + 1) : AnyBelow(level - 1, member, limits, test)) return true;
    }
    return false;
  }

  /// From the rectangles themselves up to a single group.
  std::vector<std::vector<Group>> levels;
  int count = 0;
};

}  // namespace kelmor
