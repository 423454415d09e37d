#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "foundation/geometry/box3d.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// A tree over a fixed set of boxes, for the questions that a range query answers badly:
/// what a line passes through, and what is nearest to a point. Items are positions, from 0, in the
/// list of boxes. A search may also visit items whose own box it would have refused.
class BoxHierarchy {
public:
  BoxHierarchy() = default;
  explicit BoxHierarchy(std::span<const Box3d> boxes);

  /// Calls `visit(item)` for the items below all boxes for which `reaches(box)` holds.
  template <typename Reaches, typename Visit>
  void Search(const Reaches& reaches, const Visit& visit) const {
    if (!nodes.empty()) SearchBelow(0, reaches, visit);
  }

  /// Calls `visit(item)` for the items whose boxes the line through `p` along `direction` meets.
  template <typename Visit>
  void SearchAlongLine(const Point3d& p, const Vec3d& direction, const Visit& visit) const {
    const Line line(p, direction);
    Search([&](const Box3d& box) { return line.Meets(box); }, visit);
  }

  /// Calls `visit(item)` for the items whose boxes have a squared distance below `reach2` from
  /// `p`, roughly the nearest first. `visit` may lower `reach2` to narrow the rest of the search.
  template <typename Visit>
  void SearchNear(const Point3d& p, const double& reach2, const Visit& visit) const {
    if (!nodes.empty() && SqrDistance(nodes[0].box, p) < reach2) NearBelow(0, p, reach2, visit);
  }

private:
  /// The first child of an inner node follows it directly.
  struct Node {
    Box3d box;
    int secondChild = 0;  ///< 0 for a leaf.
    int begin = 0;        ///< The node's range in `items`.
    int end = 0;
  };

  struct Centre;

  class Line {
  public:
    Line(const Point3d& p, const Vec3d& direction)
        : origin(p), inverse(Inverse(direction.x), Inverse(direction.y), Inverse(direction.z)) {}

    /// The line is in the box where it is in all three slabs.
    bool Meets(const Box3d& box) const {
      const Box3d slabs(ParametersAt(box.PMin()), ParametersAt(box.PMax()));
      return std::max({slabs.minx, slabs.miny, slabs.minz}) <=
             std::min({slabs.maxx, slabs.maxy, slabs.maxz});
    }

  private:
    // Finite, since an infinity times the distance 0 from a slab would be no number.
    static double Inverse(double x) { return std::abs(x) > 1e-100 ? 1 / x : 1e100; }

    Point3d ParametersAt(const Point3d& corner) const {
      const Vec3d v = corner - origin;
      return {v.x * inverse.x, v.y * inverse.y, v.z * inverse.z};
    }

    Point3d origin;
    Vec3d inverse;
  };

  int Build(std::span<const Box3d> boxes, std::span<Centre> centres, int begin, int end);
  static int Divide(std::span<Centre> centres);

  static double SqrDistance(const Box3d& box, const Point3d& p) {
    Point3d nearest = p;
    nearest.SetToMax(box.PMin());
    nearest.SetToMin(box.PMax());
    return Dist2(nearest, p);
  }

  template <typename Reaches, typename Visit>
  void SearchBelow(int index, const Reaches& reaches, const Visit& visit) const {
    const Node& node = nodes[index];
    if (!reaches(node.box)) return;
    if (node.secondChild == 0) {
      for (int i = node.begin; i < node.end; ++i) visit(items[i]);
      return;
    }
    SearchBelow(index + 1, reaches, visit);
    SearchBelow(node.secondChild, reaches, visit);
  }

  template <typename Visit>
  void NearBelow(int index, const Point3d& p, const double& reach2, const Visit& visit) const {
    const Node& node = nodes[index];
    if (node.secondChild == 0) {
      for (int i = node.begin; i < node.end; ++i) visit(items[i]);
      return;
    }
    std::pair nearer(SqrDistance(nodes[index + 1].box, p), index + 1);
    std::pair farther(SqrDistance(nodes[node.secondChild].box, p), node.secondChild);
    if (farther.first < nearer.first) std::swap(nearer, farther);
    if (nearer.first < reach2) NearBelow(nearer.second, p, reach2, visit);
    if (farther.first < reach2) NearBelow(farther.second, p, reach2, visit);
  }

  std::vector<Node> nodes;
  std::vector<int> items;
};

}  // namespace kelmor
