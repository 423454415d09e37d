#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "foundation/containers/array.h"
#include "foundation/geometry/box3d.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// Only a positive, finite number restricts the mesh size; any other is ignored.
inline bool IsUsableSize(double h) { return h > 0 && std::isfinite(h); }

/// One cube of a `MeshSizeTree`. Its geometry is kept in floats, so that it fills one cache line.
struct MeshSizeCell {
  Point3d Centre() const { return {centre[0], centre[1], centre[2]}; }
  double EdgeLength() const { return 2.0 * halfSize; }
  /// The octant of p, from 0 to 7. A point on a centre plane belongs to the lower half.
  int Octant(const Point3d& p) const {
    return (p.x > centre[0] ? 1 : 0) + (p.y > centre[1] ? 2 : 0) + (p.z > centre[2] ? 4 : 0);
  }

  std::array<float, 3> centre{};
  float halfSize = 0;
  std::array<int, 8> children{};  ///< Positions in the tree's cell list; 0 where there is none.
  double targetH = 0;             ///< The size in the octants that have no child.
  bool isMarked = false;
  bool isInside = false;  ///< The centre lies inside the boundary.
  bool isInner = false;   ///< Inside and not marked.
};

/// The local mesh size: an octree in which the size grows gradually away from each restriction.
class MeshSizeTree {
public:
  /// Whether two points lie on the same side of a closed boundary, given the numbers of all the
  /// faces that the line between them may cross.
  using SameSideTest =
      std::function<bool(const Point3d& p1, const Point3d& p2, std::span<const int> faces)>;

  /// What `GetMinH` answers outside the tree: above the edge of any cell that floats can hold, so
  /// that it limits no geometry, however large.
  static constexpr double unlimitedH = std::numeric_limits<float>::max();

  /// One cube around the box, with a margin. The size may grow by `gradingFactor` per unit length.
  MeshSizeTree(const Point3d& pmin, const Point3d& pmax, double gradingFactor);

  /// Drops every cell below the root.
  void ClearTree();

  /// Restricts the size at p to h, and its surroundings accordingly. Does nothing outside the root
  /// cube, or where the size is at most 1.2 h already, also where it exceeds that by rounding only.
  void SetH(const Point3d& p, double h);

  /// The size at p. A point outside the root cube is answered by a cell at the border.
  double GetH(const Point3d& p) const { return cells[FindCell(p)].targetH; }
  /// The sizes at many points, in less than half the time that they take one by one.
  void GetH(std::span<const Point3d> points, std::span<double> sizes) const;

  /// The smallest edge length (not `targetH`) of the cells that meet the box.
  double GetMinH(const Point3d& pmin, const Point3d& pmax) const;

  // The cells as a source of inner points: mark those near the boundary, classify, take centres.

  void ClearFlags();
  void MarkCellsInBox(const Point3d& pmin, const Point3d& pmax);
  /// Classifies the cells against a closed boundary whose face i has the box `faceBoxes[i]`.
  /// Every cell that the boundary passes through must have been marked.
  void FindInnerCells(const Array<Box3d>& faceBoxes, const SameSideTest& sameSide);
  /// Appends the centres of the unmarked cells inside the boundary, in order of creation.
  void GetInnerCellCentres(Array<Point3d>& out) const;

  /// Every cell in order of creation, the root first.
  std::span<const MeshSizeCell> Cells() const { return cells; }

private:
  struct Restriction {
    Point3d point;
    double h;
    int cell;  ///< One on the way to the point.
  };

  /// The position of the deepest cell on the way to p.
  int FindCell(const Point3d& p, int cell = 0) const {
    while (const int child = cells[cell].children[cells[cell].Octant(p)]) cell = child;
    return cell;
  }
  static constexpr std::size_t batchSize = 6;
  std::array<int, batchSize> FindCells(const std::array<Point3d, batchSize>& points) const;
  int AddChild(int parent, int octant);
  void Apply(const Restriction& restriction);
  void SpreadAround(const Point3d& p, double step, double h);

  std::vector<MeshSizeCell> cells;
  double grading;
  std::vector<Restriction> pending;  ///< The work list of `SetH`, kept for its storage.
};

}  // namespace kelmor
