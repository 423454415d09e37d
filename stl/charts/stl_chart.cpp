/*
 * Maintains a chart's triangle lists and plane, and finds where lines meet its triangles. Inner
 * and outer triangles share one run of positions, and the search tree is built over it on first
 * use, with tree item k standing for position k + 1. Changes to the lists therefore discard the
 * tree. Project uses the tree to pick candidates and ProjectIntoTriangle to decide on each.
 */
#include "stl/charts/stl_chart.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/messages/messages.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

constexpr double projectionTolerance = 1e-6;
// Two feet nearer than this share of a triangle's size are one place, on a side that two share.
constexpr double sameSheetShare = 1e-4;
// Marks an entry for deletion; triangle numbers start at 1, so it cannot be one.
constexpr int removed = -1;

}  // namespace

void STLChart::SetPlane(const Point3d& origin, const Vec3d& direction) {
  refpoint = origin;
  // A direction of length zero cannot be normalized, so the x axis takes its place.
  normal = direction.Length() > 0 ? direction.Normalized() : Vec3d(1, 0, 0);
  xaxis = normal.GetNormal();
  yaxis = Cross(normal, xaxis);
}

Point2d STLChart::PlaneCoordinates(const Point3d& p) const {
  return {(p - refpoint) * xaxis, (p - refpoint) * yaxis};
}

int STLChart::Triangle(int position) const {
  return position <= innertriangles.Size() ? innertriangles[position]
                                           : outertriangles[position - innertriangles.Size()];
}

void STLChart::AddInnerTriangle(int trig) {
  innertriangles.Append(trig);
  DiscardSearchTree();
}

void STLChart::AddOuterTriangle(int trig) {
  outertriangles.Append(trig);
  DiscardSearchTree();
}

void STLChart::MoveInnerToOuter(const Array<int>& positions) {
  for (const int position : positions) {
    // The mark makes a repeated position harmless: for positions 2 and 2 the second pass finds the
    // mark and adds nothing.
    const int trig = std::exchange(innertriangles[position], removed);
    if (trig != removed) AddOuterTriangle(trig);
  }
  RemoveInnerTriangles(positions);
}

void STLChart::RemoveInnerTriangles(const Array<int>& positions) {
  // Marking first and deleting afterwards keeps the positions valid, as deleting one entry at a
  // time would shift those behind it.
  for (const int position : positions) innertriangles[position] = removed;
  innertriangles.DeleteIf([](int trig) { return trig == removed; });
  if (stlOptions.UsesSearchTree()) {
    PrintMessage(7, "Warning: unsecure routine due to first use of searchtrees!!!");
  }
  DiscardSearchTree();
}

const BoxHierarchy& STLChart::SearchTree() const {
  if (!boxtree) {
    std::vector<Box3d> boxes;
    boxes.reserve(TriangleCount());
    for (int position = 1; position <= TriangleCount(); ++position) {
      boxes.push_back(ProjectionBox(surface->triangles[Triangle(position)]));
    }
    boxtree.emplace(boxes);
  }
  return *boxtree;
}

Array<int> STLChart::CollectTrianglesInBox(const Box3d& box) const {
  Box3d query = box;
  if (!stlOptions.UsesSearchTree()) query.Increase(STLTopology::boxSearchMargin);
  const auto meetsQuery = [&](const Box3d& other) { return other.Intersects(query); };

  Array<int> found;
  SearchTree().Search(meetsQuery, [&](int item) {
    // The tree's boxes are padded for projection, so the triangle's own box has to confirm the
    // hit.
    if (meetsQuery(surface->triangles[Triangle(item + 1)].box)) found.Append(item + 1);
  });
  // Sorting happens while the entries are still positions, so the result does not depend on the
  // order in which the tree reports them.
  std::sort(found.begin(), found.end());
  for (int& entry : found) entry = Triangle(entry);
  return found;
}

std::optional<STLSurfacePoint> STLChart::Project(const Point3d& p, const Vec3d& direction) const {
  std::optional<STLSurfacePoint> best;
  int bestItem = 0;
  SearchTree().SearchAlongLine(p, direction, [&](int item) {
    const int trig = Triangle(item + 1);
    const auto foot = ProjectIntoTriangle(*surface, trig, p, direction);
    if (!foot) return;
    if (best) {
      const double sameSheet = sameSheetShare * surface->triangles[trig].radius;
      const bool isSamePlace = Dist2(*foot, best->point) <= sameSheet * sameSheet;
      // On a shared side two triangles give nearly the same foot, and rounding would decide
      // between them by distance. There the lower position wins: of items 3 and 7, item 3 is kept
      // whichever comes first. Elsewhere the foot nearer to `p` wins.
      if (isSamePlace ? item > bestItem : Dist2(p, *foot) > Dist2(p, best->point)) return;
    }
    best = {*foot, trig};
    bestItem = item;
  });
  return best;
}

std::optional<Point3d> ProjectIntoTriangle(const STLTopology& surface, int trig, const Point3d& p,
                                           const Vec3d& direction) {
  const STLTriangle& triangle = surface.triangles[trig];
  const auto foot = triangle.ProjectAlongWithCoordinates(surface.points, direction, p);
  // The three coordinates sum to 1, and each may fall slightly below zero, so that a line through
  // a shared side is not lost between two triangles.
  const bool inside = foot && foot->lambda1 > -projectionTolerance &&
                      foot->lambda2 > -projectionTolerance &&
                      1 - foot->lambda1 - foot->lambda2 > -projectionTolerance;
  if (!inside) return std::nullopt;

  // In a triangle without area the coordinates are noise, and may name a point far off the line.
  const double tolerance = projectionTolerance * triangle.radius;
  // The squared cross product is the squared distance from the line when `direction` has length
  // one, as the comparison with a length presumes.
  if (Cross(foot->point - p, direction).Length2() > tolerance * tolerance) return std::nullopt;
  return foot->point;
}

Box3d ProjectionBox(const STLTriangle& triangle) {
  Box3d box = triangle.box;
  // An accepted foot may lie slightly outside the triangle. Without the padding, the tree could
  // pass over a triangle that ProjectIntoTriangle would accept.
  box.Increase(4 * projectionTolerance * triangle.radius);
  return box;
}

}  // namespace kelmor
