#include "meshing/surface/free_zone_2d.h"

#include <algorithm>
#include <cstddef>

namespace kelmor {
namespace {

// An edge that is shorter has no direction, and bounds nothing.
constexpr double shortestEdgeSquared = 1e-10;
// How far a segment may reach over an edge and still count as outside.
constexpr double edgeTolerance = 1e-5;
// How far a corner may lie beyond a segment's line and still count as on one side with the others.
constexpr double cornerTolerance = 1e-7;
constexpr double shortestSegment = 1e-8;
// On a symmetric surface, points often lie on an edge and corners in line, and rounding alone puts
// them to either side. Within this distance, or this sine of a turn, they are taken as exactly
// there, which rounding of a copy scaled or moved by a little cannot change.
constexpr double onEdge = 1e-9;

}  // namespace

FreeZone2d::HalfPlane FreeZone2d::LeftOf(const Point2d& from, const Point2d& to) {
  const Vec2d along = to - from;
  const Vec2d normal = Vec2d(along.y, -along.x) / along.Length();
  return {normal, -(normal.x * from.x + normal.y * from.y)};
}

void FreeZone2d::Close() {
  edges.clear();
  if (corners.empty()) return;
  lower = upper = corners.back();
  Point2d previous = corners.back();
  for (const Point2d& corner : corners) {
    lower.SetToMin(corner);
    upper.SetToMax(corner);
    if (Dist2(previous, corner) >= shortestEdgeSquared) edges.push_back(LeftOf(previous, corner));
    previous = corner;
  }
}

bool FreeZone2d::FreeZoneIsConvex() const {
  const std::size_t count = corners.size();
  if (count == 0) return true;
  Vec2d incoming = corners.back() - corners[(2 * count - 2) % count];
  Point2d previous = corners.back();
  for (const Point2d& corner : corners) {
    const Vec2d outgoing = corner - previous;
    const double turn = Cross(incoming, outgoing);
    if (!(turn > 0 && turn * turn > onEdge * onEdge * incoming.Length2() * outgoing.Length2())) {
      return false;
    }
    incoming = outgoing;
    previous = corner;
  }
  return true;
}

bool FreeZone2d::PointInFreeZone(const Point2d& p) const {
  if (p.x < lower.x - onEdge || p.x > upper.x + onEdge || p.y < lower.y - onEdge ||
      p.y > upper.y + onEdge) {
    return false;
  }
  return std::ranges::all_of(edges,
                             [&](const HalfPlane& edge) { return edge.Distance(p) <= onEdge; });
}

// Two convex sets are apart exactly when an edge of one of them separates them.
bool FreeZone2d::LineInFreeZone(const Point2d& p, const Point2d& q) const {
  if (std::min(p.x, q.x) > upper.x || std::max(p.x, q.x) < lower.x ||
      std::min(p.y, q.y) > upper.y || std::max(p.y, q.y) < lower.y) {
    return false;
  }
  for (const HalfPlane& edge : edges) {
    if (edge.Distance(p) > -edgeTolerance && edge.Distance(q) > -edgeTolerance) return false;
  }
  if (Dist(p, q) <= shortestSegment) return true;

  const HalfPlane line = LeftOf(p, q);
  bool cornerOnRight = false;
  bool cornerOnLeft = false;
  for (const Point2d& corner : corners) {
    const double distance = line.Distance(corner);
    cornerOnRight |= distance >= cornerTolerance;
    cornerOnLeft |= distance <= -cornerTolerance;
  }
  return cornerOnRight && cornerOnLeft;
}

}  // namespace kelmor
