/*
 * Moves points so that the triangles around them lean closer to their stored normals, which are
 * the target and stay as they are. Points are handled in turn and moved in place, so a later point
 * is judged with the earlier moves in effect. The data derived from the points is refreshed once,
 * after the last move.
 */
#include "stl/doctor/smooth_geometry.h"

#include <algorithm>

namespace kelmor {
namespace {

constexpr double toleratedDeviation = 1.1;
constexpr double stepTowardsCentroid = 0.1;

double WorstDeviation(const STLTopology& surface, int point) {
  double worst = 0;
  for (const int trig : surface.trigsperpoint[point]) {
    const STLTriangle& triangle = surface.triangles[trig];
    worst = std::max(worst, Angle(triangle.normal, triangle.UnscaledNormal(surface.points)));
  }
  return worst;
}

/// Tries a step towards each triangle at the point. Returns whether any was kept.
bool NudgePoint(STLTopology& surface, int point) {
  const double deviation = WorstDeviation(surface, point);
  if (deviation < toleratedDeviation) return false;

  const Point3d original = surface.points[point];
  Point3d best = original;
  for (const int trig : surface.trigsperpoint[point]) {
    const auto [a, b, c] = surface.triangles[trig].CornerPoints(surface.points);
    // The trial is written into the surface because WorstDeviation reads the point there.
    surface.points[point] = best + stepTowardsCentroid * (Center(a, b, c) - best);
    // The bar stays at half the initial deviation: from 1.2 radians, a step is kept if it brings
    // the worst below 0.6.
    if (WorstDeviation(surface, point) < 0.5 * deviation) best = surface.points[point];
  }
  // The last trial may have been rejected, so the last kept position is written back.
  surface.points[point] = best;
  return best != original;
}

}  // namespace

void SmoothGeometry(STLGeometry& geometry) {
  bool moved = false;
  for (const int point : geometry.points.Indices()) {
    if (geometry.edges.AtPoint(point).empty() && NudgePoint(geometry, point)) moved = true;
  }
  if (moved) geometry.RefreshAfterPointMoves();
}

}  // namespace kelmor
