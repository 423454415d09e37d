#include "foundation/search/point_grid.h"

#include <bit>
#include <cassert>
#include <cmath>

namespace kelmor {
namespace {

constexpr std::size_t initialBucketCount = 16;

// Round coordinates are the common ones. This keeps them off the cell walls, where a search would
// have to look on both sides.
constexpr double gridShift = 0.381966;

/// The floor of the position, as far out as doubles have fractions. Beyond, each double is a cell
/// of its own: the numbers stay in range, and distant points do not pile up in one outermost cell.
std::int64_t CellNumber(double position) {
  constexpr double lastFraction = 0x1p52;
  if (std::abs(position) < lastFraction) {
    const auto truncated = static_cast<std::int64_t>(position);
    return truncated - (position < static_cast<double>(truncated) ? 1 : 0);
  }
  // The bits of positive doubles count up with them, through infinity to the not-numbers.
  const std::int64_t number =
      static_cast<std::int64_t>(lastFraction) +
      (std::bit_cast<std::int64_t>(std::abs(position)) - std::bit_cast<std::int64_t>(lastFraction));
  return position > 0 ? number : -number;
}

}  // namespace

PointGrid::PointGrid(double cellSize)
    : cellsPerUnit(cellSize > 0 && std::isnormal(cellSize) ? 1 / cellSize : 1),
      buckets(initialBucketCount, endOfChain) {}

void PointGrid::Insert(const Point3d& p, int index) {
  assert(index > 0);
  entries.push_back({p, index, endOfChain});
  const int count = static_cast<int>(entries.size());
  if (2 * entries.size() <= buckets.size()) {
    Link(count - 1);
    return;
  }
  buckets.assign(4 * buckets.size(), endOfChain);
  for (int at = 0; at < count; ++at) Link(at);
}

int PointGrid::FindFirst(const Point3d& p, double eps) const {
  int first = 0;
  ForEachNear(p, eps, [&](int index, const Point3d& point) {
    if ((first == 0 || index < first) && Dist(point, p) < eps) first = index;
  });
  return first;
}

int PointGrid::FindLast(const Point3d& p, double eps) const {
  int last = 0;
  ForEachNear(p, eps, [&](int index, const Point3d& point) {
    if (index > last && Dist(point, p) < eps) last = index;
  });
  return last;
}

double PointGrid::CellCount(const Cell& low, const Cell& high) {
  double count = 1;
  for (int axis = 0; axis < 3; ++axis) count *= std::abs(high[axis] - low[axis]) + 1;
  return count;
}

PointGrid::Cell PointGrid::CellOf(const Point3d& p) const {
  const auto cellNumber = [&](double x) { return CellNumber(x * cellsPerUnit + gridShift); };
  return {cellNumber(p.x), cellNumber(p.y), cellNumber(p.z)};
}

std::size_t PointGrid::BucketOf(const Cell& cell) const {
  constexpr std::uint64_t goldenRatioBits = 0x9e3779b97f4a7c15;
  std::uint64_t hash = 0;
  for (const std::int64_t number : cell) {
    hash = (hash ^ static_cast<std::uint64_t>(number)) * goldenRatioBits;
    hash ^= hash >> 32;
  }
  return hash & (buckets.size() - 1);
}

void PointGrid::Link(int at) {
  int& head = buckets[BucketOf(CellOf(entries[at].point))];
  entries[at].next = head;
  head = at;
}

}  // namespace kelmor
