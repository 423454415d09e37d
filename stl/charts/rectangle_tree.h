#pragma once

#include <array>
#include <bit>

#include "foundation/containers/array.h"
#include "foundation/geometry/vec2d.h"

namespace kelmor {

/// A changing set of rectangles in the plane, numbered from 1 in the order in which they come.
///
/// It is an R-tree: a few that lie close together form a group, a few groups another,
/// and so on up. Its depth follows from how many there are at one time, not from how small they
/// are, which suits an outline that moves across a large surface. Coordinates are compared in
/// single precision, so a near miss may count as meeting.
class RectangleTree {
public:
  RectangleTree() { Clear(); }

  void Clear();
  /// Adds the rectangle with these opposite corners, and returns its number.
  int Add(const Point2d& a, const Point2d& b);
  /// Nothing happens when it has been removed before.
  void Remove(int number);

  /// Whether `test(number)` holds for one of those that meet the box of the segment from `a` to
  /// `b`. Groups of them that lie wholly on one side of its line, by more than their rounding to
  /// single precision, are passed over, so a long segment across many small rectangles meets
  /// only those along it and not all within its box. `test` must hold only for rectangles that
  /// the segment passes through.
  template <typename Test>
  bool AnyAlong(const Point2d& a, const Point2d& b, const Test& test) const {
    const Extent own = ExtentOf(a, b);
    return AnyBelow(groups[top], -Extent{own[2], own[3], own[0], own[1]}, SegmentLine(a, b), test);
  }

private:
  /// The minimum corner and the negated maximum corner, so that a union is one minimum.
  using Extent = float __attribute__((vector_size(4 * sizeof(float))));
  static constexpr int groupSize = 8;

  struct Group {
    Extent Union() const;
    /// A bit for each member that is nowhere above the limits.
    unsigned Within(Extent limits) const;
    /// The position of the member that would grow least by taking the extent in.
    int BestFor(Extent extent) const;
    int PositionOf(int member) const;

    std::array<Extent, groupSize> extents{};
    std::array<int, groupSize> members{};  ///< Rectangles at level 0, and groups above.
    int count = 0;
    int level = 0;
    int parent = 0;
  };

  /// The line through a segment, with a tolerance for the rectangles' rounding.
  class SegmentLine {
  public:
    SegmentLine(const Point2d& a, const Point2d& b);
    /// Whether the extent lies wholly on one side, clear of the line.
    bool Misses(Extent extent) const;

  private:
    Point2d start;
    Vec2d across;  ///< Normal to the line, as long as the segment.
    double reach;  ///< Of the segment from the origin.
  };

  static Extent ExtentOf(const Point2d& a, const Point2d& b);
  int AddGroup(int level);
  void Enter(int group, int member, Extent extent);
  void Split(int group);
  void RefitAbove(int group);

  template <typename Test>
  bool AnyBelow(const Group& group, Extent limits, const SegmentLine& line,
                const Test& test) const {
    for (unsigned met = group.Within(limits); met != 0; met &= met - 1) {
      const int k = std::countr_zero(met);
      const int member = group.members[k];
      if (group.level == 0) {
        if (test(member)) return true;
        // A rectangle's own test costs about as much as the line's, which pays only above.
      } else if (!line.Misses(group.extents[k]) && AnyBelow(groups[member], limits, line, test)) {
        return true;
      }
    }
    return false;
  }

  Array<Group> groups;
  Array<int> groupOf;  ///< Per rectangle; 0 once it is removed.
  int top = 0;
};

}  // namespace kelmor
