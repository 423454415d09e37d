/*
 * Moves points between space, a mesher's plane and the surface by way of one active chart.
 * SetupPlane or ActivateChartOfTriangle picks the chart and the direction of projection, and later
 * calls work along that direction; without a chart, projection onto it finds nothing.
 * ProjectToSurface needs the direction but no chart, and searches a tree that it builds on first
 * use.
 */
#include "stl/charts/active_chart.h"

#include <algorithm>
#include <vector>

#include "foundation/geometry/length_scale.h"

namespace kelmor {
namespace {

// A point this near a triangle of the chart lies on it; two feet this near are one place.
constexpr double touchingDistance = 1e-8;
constexpr double touchingDistance2 = 1e-16;
// Wider than the touching distance, so that the box search leaves out no triangle that the exact
// test would accept.
constexpr double touchingReach = 1e-6;

}  // namespace

bool STLActiveChart::Holds(int trig) const {
  return activechart > 0 && atlas.Covers(trig) && atlas.TrigIsInOC(trig, activechart);
}

void STLActiveChart::ResetMeshingChart() {
  activechart = -1;
  // ProjectToSurface reuses the tree for as long as it exists, so it has to go when the surface
  // changes.
  surfaceTree.reset();
}

bool STLActiveChart::Activate(int trig) {
  activechart = atlas.Covers(trig) ? atlas.GetChartNr(trig) : -1;
  return activechart > 0;
}

void STLActiveChart::ActivateChartOfTriangle(int trig) {
  if (Activate(trig)) projectionnormal = surface.triangles[trig].normal;
}

void STLActiveChart::SetupPlane(const Point3d& p1, const Point3d& p2, int trig) {
  planeorigin = p1;
  if (!Activate(trig)) return;
  projectionnormal = atlas.GetChart(activechart).Normal();
  const Vec3d baseLine = p2 - p1;
  // The part of the base line along the normal is taken off: with normal (0, 0, 1), a base line
  // (3, 4, 5) gives the x axis (0.6, 0.8, 0) and the y axis (-0.8, 0.6, 0).
  planex = (baseLine - (baseLine * projectionnormal) * projectionnormal).Normalized();
  planey = Cross(projectionnormal, planex);
}

Point2d STLActiveChart::PointToPlane(const Point3d& p, double h) const {
  const Vec3d offset = p - planeorigin;
  return {offset * planex / h, offset * planey / h};
}

std::optional<STLSurfacePoint> STLActiveChart::PlaneToPoint(const Point2d& q, double h) const {
  return ProjectToActiveChart(planeorigin + h * (q.x * planex + q.y * planey));
}

bool STLActiveChart::Touches(const Point3d& p) const {
  if (activechart < 1) return false;
  const double scale = LengthScale(surface.boundingbox.Diameter());
  Box3d box(p);
  box.Increase(touchingReach * scale);
  const Array<int> near = atlas.GetChart(activechart).CollectTrianglesInBox(box);
  return std::any_of(near.begin(), near.end(), [&](int trig) {
    return Dist(p, surface.triangles[trig].NearestPoint(surface.points, p)) <=
           touchingDistance * scale;
  });
}

std::optional<STLSurfacePoint> STLActiveChart::ProjectToActiveChart(const Point3d& p) const {
  if (activechart < 1) return std::nullopt;
  return atlas.GetChart(activechart).Project(p, projectionnormal);
}

std::optional<STLSurfacePoint> STLActiveChart::ProjectToSurface(const Point3d& p) {
  const double scale = LengthScale(surface.boundingbox.Diameter());
  const double samePlace2 = touchingDistance2 * scale * scale;
  if (!surfaceTree) {
    std::vector<Box3d> boxes;
    for (const STLTriangle& triangle : surface.triangles) boxes.push_back(ProjectionBox(triangle));
    surfaceTree.emplace(boxes);
  }

  std::optional<STLSurfacePoint> last;
  bool ambiguous = false;
  const auto tryTriangle = [&](int item) {
    // Items count from 0, triangles from 1.
    const int trig = item + 1;
    const auto foot =
        ambiguous ? std::nullopt : ProjectIntoTriangle(surface, trig, p, projectionnormal);
    if (!foot) return;
    // A line through a common edge or corner meets several triangles at one place, which is not
    // ambiguous; the highest triangle number then wins, whatever the order of the search. Once two
    // separate places are found, no further triangle is projected into.
    ambiguous = last && Dist2(last->point, *foot) >= samePlace2;
    if (!last || trig > last->trig) last = {*foot, trig};
  };
  surfaceTree->SearchAlongLine(p, projectionnormal, tryTriangle);
  return ambiguous ? std::nullopt : last;
}

void STLActiveChart::GetPlaneChartBoundary(Array<Point2d>& planePoints, Array<Point3d>& spacePoints,
                                           Array<IndexPair>& lines, double h) {
  if (activechart < 1) return;
  boundaryindex.SetSize(surface.points.Size());
  const auto indexOf = [&](int point) {
    if (boundaryindex[point] == 0) {
      spacePoints.Append(surface.points[point]);
      boundaryindex[point] = planePoints.Append(PointToPlane(surface.points[point], h));
    }
    return boundaryindex[point];
  };

  const Array<IndexPair>& limit = atlas.GetChart(activechart).outerlimit;
  for (const IndexPair& side : limit) lines.Append({indexOf(side.i1), indexOf(side.i2)});
  // Zeroes just the entries that were used, so the cost follows the outer limit and not the whole
  // surface.
  for (const IndexPair& side : limit) boundaryindex[side.i1] = boundaryindex[side.i2] = 0;
}

}  // namespace kelmor
