/*
 * Marks triangles at bad edges, deletes loose triangles and flattens folds by moving points.
 * Deletion first settles on counters alone which triangles survive, reports the losses while the
 * old numbers still hold, and then closes the gaps and finds the neighbours anew. Fold repair
 * marks the folded triangles, tries a move at each of their corners, keeps the moves that flatten
 * enough, refreshes the derived data and marks again.
 */
#include "stl/doctor/triangle_repair.h"

#include <algorithm>
#include <utility>

#include "foundation/messages/messages.h"
#include "stl/doctor/selection.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

constexpr double stepTowardsMiddle = 0.2;
constexpr double requiredFoldRatio = 0.9;

bool HasEqualCorners(const STLTriangle& triangle) {
  const auto [a, b, c] = triangle.corners;
  return a == b || b == c || c == a;
}

/// The triangles that remain when loose ones are peeled off, in order. A deletion only ever makes
/// others looser, so the result does not depend on the order of the deletions.
Array<int> FirmTriangles(const STLTopology& surface) {
  // These are working copies of the counts: deletions are played through on them while the surface
  // stays untouched. Appending in index order makes entry n belong to triangle or point n.
  Array<int> neighbourCount;
  Array<int> trigsAtPoint;
  Array<int> suspects;
  for (const int trig : surface.triangles.Indices()) {
    neighbourCount.Append(surface.neighbourtrigs.EntrySize(trig));
    suspects.Append(trig);
  }
  for (const int point : surface.points.Indices()) {
    trigsAtPoint.Append(surface.trigsperpoint.EntrySize(point));
  }
  const auto isLoose = [&](int trig) {
    const STLTriangle& triangle = surface.triangles[trig];
    return HasEqualCorners(triangle) || neighbourCount[trig] < 3 ||
           std::any_of(triangle.corners.begin(), triangle.corners.end(),
                       [&](int point) { return trigsAtPoint[point] <= 2; });
  };

  Array<char> isGone(surface.triangles.Size());
  // The list grows inside the loop, so its size is read anew each time. A triangle can be queued
  // repeatedly; `isGone` lets it be deleted once at most, which also makes the loop end.
  for (int next = 1; next <= suspects.Size(); ++next) {
    const int trig = suspects[next];
    if (isGone[trig] != 0 || !isLoose(trig)) continue;
    isGone[trig] = 1;
    // A neighbour that was firm when first examined may now have fewer than three neighbours, so
    // it has to be examined again.
    for (const int neighbour : surface.neighbourtrigs[trig]) {
      --neighbourCount[neighbour];
      suspects.Append(neighbour);
    }
    for (const int point : surface.triangles[trig].corners) {
      // A count falls by one at a time, so a point crosses from 3 to 2 once, and that is when its
      // triangles become loose. Points that start at 2 or less need no such step, since all
      // triangles are queued at the beginning.
      if (--trigsAtPoint[point] != 2) continue;
      for (const int other : surface.trigsperpoint[point]) suspects.Append(other);
    }
  }

  Array<int> firm;
  for (const int trig : isGone.Indices()) {
    if (isGone[trig] == 0) firm.Append(trig);
  }
  return firm;
}

void ReportLosses(const STLTopology& surface, const Array<int>& survivors) {
  for (const int trig : surface.triangles.Indices()) {
    if (!HasEqualCorners(surface.triangles[trig])) continue;
    const auto [a, b, c] = surface.triangles[trig].corners;
    PrintMessage(5, "triangle with Volume 0: ", trig, "  nodes: ", a, ", ", b, ", ", c);
  }
  // No shortest path takes more steps than there are triangles, so this depth reaches everything
  // connected with a survivor. What keeps the mark 0 belongs to a piece that loses all its
  // triangles.
  const Array<int> attached = MarkWithinSteps(surface, survivors, surface.triangles.Size());
  if (const int first = attached.Position(0); first != 0) {
    PrintWarning("Pieces of the surface that are not closed are deleted whole: ",
                 std::count(attached.begin(), attached.end(), 0), " triangles, the first at ",
                 surface.triangles[first].centroid);
  }
}

/// The point moved a share of the way to the average of the other corners of its triangles.
Point3d TowardsMiddle(const STLTopology& surface, int point, double share) {
  const Point3d& p = surface.points[point];
  Vec3d sum;
  for (const int trig : surface.trigsperpoint[point]) {
    for (const int corner : surface.triangles[trig].corners) sum += surface.points[corner] - p;
  }
  // Each triangle adds the vectors to its two other corners, and a zero vector for the point
  // itself. Six triangles thus give 12 vectors, hence the divisor 2 * 6. The point must have at
  // least one triangle, or the divisor is zero; the callers here pass corners of existing
  // triangles.
  return p + share / (2 * surface.trigsperpoint.EntrySize(point)) * sum;
}

/// The largest angle between the triangle and a neighbour from which no feature edge parts it.
double WorstFold(const STLGeometry& geometry, int trig) {
  double worst = 0;
  for (const int neighbour : geometry.neighbourtrigs[trig]) {
    // A sharp bend across a feature edge does not count as a fold. If such edges part the triangle
    // from all its neighbours, the result is 0.
    if (geometry.edges.Separate(trig, neighbour)) continue;
    worst = std::max(worst, geometry.GeomNormalAngle(trig, neighbour));
  }
  return worst;
}

/// Returns whether the point has moved.
bool UnfoldAtCorner(STLGeometry& geometry, int trig, int point) {
  const double fold = WorstFold(geometry, trig);
  Point3d& p = geometry.points[point];
  const Point3d original =
      std::exchange(p, TowardsMiddle(geometry, point, stlDoctorSettings.dirtytrigfact));
  // The fold is measured from the corners, so the trial takes effect without a refresh. A fold of
  // 1.0 radian has to shrink to 0.9 or less; otherwise the point goes back. Only the folds of this
  // triangle are compared.
  const bool better = IsFinite(p) && WorstFold(geometry, trig) <= requiredFoldRatio * fold;
  if (!better) p = original;
  PrintDot(better ? 's' : 'f');
  return better;
}

}  // namespace

void MarkTopErrorTrigs(STLGeometry& geometry) {
  const int count =
      geometry.doctor.MarkTrigsWhere([&](int trig) { return geometry.triangles[trig].atBadEdge; });
  PrintMessage(1, "marked ", count, " inconsistent triangles");
}

void STLDoctorDestroy0Trigs(STLGeometry& geometry) {
  PrintFunctionStart("Destroy dirty triangles");
  PrintMessage(5, "original number of triangles=", geometry.triangles.Size());
  const Array<int> survivors = FirmTriangles(geometry);
  if (survivors.Empty()) {
    PrintWarning("No part of the surface is closed, so no triangle would remain; none is deleted");
    return;
  }
  // This has to come before the compaction, because `survivors` holds the old triangle numbers.
  ReportLosses(geometry, survivors);

  // The survivors ascend, so the source is at or behind the slot being filled and has not been
  // overwritten yet. With survivors 2, 3 and 5, slot 1 takes triangle 2, slot 2 takes 3 and slot 3
  // takes 5.
  for (const int i : survivors.Indices()) geometry.triangles[i] = geometry.triangles[survivors[i]];
  geometry.triangles.SetSize(survivors.Size());
  // The neighbour lists still name triangles by their old numbers until this call.
  geometry.FindNeighbourTrigs();
  PrintMessage(5, "final number of triangles=", geometry.triangles.Size());
}

void STLDoctorMovePointToMiddle(STLGeometry& geometry) {
  const std::optional<STLSide> side = SelectedSide(geometry);
  if (!side) return;
  const int point = side->from;
  PrintMessage(5, "original point=", geometry.points[point]);
  geometry.points[point] = TowardsMiddle(geometry, point, stepTowardsMiddle);
  geometry.RefreshAfterPointMoves();
  PrintMessage(5, "middle point=", geometry.points[point]);
  PrintMessage(5, "moved point ", point);
}

void MarkRevertedTrigs(STLGeometry& geometry) {
  PrintFunctionStart("mark reverted trigs");
  // WorstFold asks which edges separate two triangles, so the feature edges must exist before the
  // marking.
  if (!geometry.edges.IsBuilt()) geometry.RebuildEdges();
  const double limit = Radians(stlDoctorSettings.smoothangle);
  const int count =
      geometry.doctor.MarkTrigsWhere([&](int trig) { return WorstFold(geometry, trig) > limit; });
  PrintMessage(5, "found ", count, " reverted trigs");
}

void SmoothRevertedTrigs(STLGeometry& geometry) {
  MarkRevertedTrigs(geometry);
  bool moved = false;
  // The marks date from before the first move, so a triangle that an earlier move has already
  // flattened is still tried.
  for (const int trig : geometry.triangles.Indices()) {
    if (!geometry.doctor.IsMarkedTrig(trig)) continue;
    for (const int point : geometry.triangles[trig].corners) {
      if (UnfoldAtCorner(geometry, trig, point)) moved = true;
    }
  }
  if (moved) geometry.RefreshAfterPointMoves();
  MarkRevertedTrigs(geometry);
}

}  // namespace kelmor
