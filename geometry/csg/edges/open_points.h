#pragma once

#include "foundation/search/search_tree.h"
#include "geometry/csg/analysis/special_points.h"

namespace kelmor {

/// The special points that no edge has used yet. They keep their numbers from the list given.
class OpenPoints {
public:
  explicit OpenPoints(const Array<SpecialPoint>& all);

  SpecialPoint& operator[](int number) { return points[number]; }
  const SpecialPoint& operator[](int number) const { return points[number]; }

  /// The numbers of the open points. The last one moves into the place of one that is removed.
  const Array<int>& Numbers() const { return numbers; }
  bool IsOpen(int number) const { return positions[number] != 0; }
  void Remove(int number);

  /// Replaces `found` by the open points within about `reach` of p along each axis, in the order
  /// of `Numbers`.
  void Near(const Point3d& p, double reach, Array<int>& found) const;

private:
  Array<SpecialPoint> points;
  Array<int> numbers;
  Array<int> positions;  ///< Of each point in `numbers`; 0 once it is removed.
  PointSearchTree tree;
};

}  // namespace kelmor
