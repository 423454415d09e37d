#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/geometry/box3d.h"

namespace kelmor {

/// Finds stored points near a given one in constant time, in full precision and without a domain:
/// a hashed grid of cubic cells. Made for merging points that coincide within a tolerance.
class PointGrid {
public:
  /// Any cell size gives the same answers. They come fastest when it is some times the search
  /// distance, and not far above the spacing of the points.
  explicit PointGrid(double cellSize);

  /// The index must be positive.
  void Insert(const Point3d& p, int index);

  /// The lowest (highest) index whose point has `Dist(point, p) < eps`; 0 when there is none.
  int FindFirst(const Point3d& p, double eps) const;
  int FindLast(const Point3d& p, double eps) const;

  /// For any other criterion: calls `visit(index, point)` once for every point that is within
  /// `reach` of `p` along all three axes, bounds included, in no particular order. It must not
  /// insert.
  template <class Visit>
  void ForEachNear(const Point3d& p, double reach, Visit&& visit) const {
    Box3d box(p);
    box.Increase(reach);
    const Cell low = CellOf(box.PMin());
    const Cell high = CellOf(box.PMax());
    if (CellCount(low, high) > static_cast<double>(entries.size())) {
      for (const Entry& entry : entries) {
        if (box.Contains(entry.point)) visit(entry.index, entry.point);
      }
      return;
    }
    for (Cell cell = low; cell[0] <= high[0]; ++cell[0]) {
      for (cell[1] = low[1]; cell[1] <= high[1]; ++cell[1]) {
        for (cell[2] = low[2]; cell[2] <= high[2]; ++cell[2]) {
          for (int at = buckets[BucketOf(cell)]; at != endOfChain; at = entries[at].next) {
            // Two cells of the box can share a bucket.
            const Entry& entry = entries[at];
            if (box.Contains(entry.point) && CellOf(entry.point) == cell) {
              visit(entry.index, entry.point);
            }
          }
        }
      }
    }
  }

private:
  using Cell = std::array<std::int64_t, 3>;
  static constexpr int endOfChain = -1;

  struct Entry {
    Point3d point;
    int index;
    int next;  ///< In the same bucket.
  };

  static double CellCount(const Cell& low, const Cell& high);
  Cell CellOf(const Point3d& p) const;
  std::size_t BucketOf(const Cell& cell) const;
  void Link(int at);

  double cellsPerUnit;
  std::vector<Entry> entries;
  std::vector<int> buckets;  ///< The head of each chain; the size is a power of two.
};

}  // namespace kelmor
