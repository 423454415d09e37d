/*
 * Turns the feature lines of the geometry into segments of the mesh, and later halves chosen
 * segments. The local mesh size is restricted first, since the lines are divided by it; the
 * divided lines are kept in the geometry, and their points and segments are then copied into the
 * mesh. Each segment end records its line and its distance along it, and halving uses these to
 * find the middle on the line itself and not on the chord.
 */
#include "stl/meshing/feature_lines.h"

#include "foundation/containers/index_map.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "mesh/meshing_parameters.h"
#include "stl/charts/mesh_size.h"
#include "stl/meshing/size_bounds.h"

namespace kelmor {
namespace {

// One end of a segment: its point in the mesh, the surface triangle beside it on the segment's
// face, and its distance along the line.
struct SegmentEnd {
  int point;
  int trig;
  double distance;
};

Segment MakeSegment(int line, int face, const SegmentEnd& from, const SegmentEnd& to) {
  return {.p1 = from.point,
          .p2 = to.point,
          .edgenr = line,
          .flags = {},
          .si = face,
          .geominfo1 = from.trig,
          .geominfo2 = to.trig,
          .egi1 = {line, from.distance},
          .egi2 = {line, to.distance}};
}

void AddSegmentsOfLine(const STLGeometry& geometry, int number, int pointOffset, Mesh& mesh) {
  const STLLine& line = geometry.linemeshes[number];
  const auto end = [&](int i, int trig) {
    return SegmentEnd{line.PointNumber(i) + pointOffset, trig, line.PointDistance(i)};
  };
  for (int i = 1; i <= line.SegmentCount(); ++i) {
    // Both pieces of such a line join the same two points, so only the first is entered.
    if (i == 2 && line.SegmentCount() == 2 && line.IsClosed()) {
      PrintMessage(7, "MESSAGE: don't use second segment");
      continue;
    }
    const int left = line.GetLeftTrig(i);
    const int right = line.GetRightTrig(i);
    // The left segment follows the line and the right one runs against it. SplitSegment relies on
    // this to tell the sides apart from the distances.
    mesh.AddSegment(MakeSegment(number, geometry.triangles[left].facenum, end(i, left),
                                end(i + 1, line.GetLeftTrig(i + 1))));
    mesh.AddSegment(MakeSegment(number, geometry.triangles[right].facenum,
                                end(i + 1, line.GetRightTrig(i + 1)), end(i, right)));
  }
}

/// `middlePoint` is 0 until the first of the two segments over a pair of points has been split.
void SplitSegment(const STLGeometry& geometry, Mesh& mesh, int number, int& middlePoint) {
  // A copy, because adding the second half changes the array it comes from.
  Segment first = mesh.segments[number];
  PrintMessage(7, "Split segment ", first.p1, "-", first.p2);
  const STLLine& line = geometry.lines[first.egi1.edgenr];
  const EdgeGeomInfo middle{first.egi1.edgenr, 0.5 * (first.egi1.dist + first.egi2.dist)};
  const STLLine::Place place = line.PointAtDistance(geometry.points, middle.dist);
  // The opposite segment over the same points finds this number set and reuses the point, so both
  // faces stay joined there.
  if (middlePoint == 0) middlePoint = mesh.AddPoint(place.point);

  // Ends at distances 2 and 3 mean the left side, 3 and 2 the right; the middle is at 2.5 for
  // both.
  const bool alongLine = first.egi1.dist < first.egi2.dist;
  Segment second = first;
  first.p2 = second.p1 = middlePoint;
  first.egi2 = second.egi1 = middle;
  first.geominfo2 = second.geominfo1 =
      alongLine ? line.GetLeftTrig(place.segment) : line.GetRightTrig(place.segment);
  mesh.segments[number] = first;
  mesh.AddSegment(second);

  for (const Segment& half : {first, second}) {
    const Point3d& a = mesh.points[half.p1];
    const Point3d& b = mesh.points[half.p2];
    mesh.RestrictLocalH(Center(a, b), Dist(a, b));
  }
}

}  // namespace

bool STLMeshFeatureLines(STLGeometry& geometry, Mesh& mesh) {
  if (!CheckSurfaceFits(geometry, meshingParameters.meshsize)) return false;
  RestrictMeshSize(geometry, mesh, meshingParameters.meshsize);
  // A mesh with segments passes for one whose sizes are complete.
  if (StopRequested()) return true;
  if (!CheckLinesFit(geometry, mesh) || !CheckCrossings(geometry, mesh)) return false;

  const StatusScope status("Mesh Lines");
  STLMeshedPoints points;
  geometry.linemeshes.Clear();
  for (const STLLine& line : geometry.lines) {
    // One entry for each line, in the same order, so a number in linemeshes also serves as an
    // index into geometry.lines. SplitSegment depends on that.
    const int done = geometry.linemeshes.Append(line.Subdivide(geometry.points, points, mesh));
    SetStatusPercent(100.0 * done / geometry.lines.Size());
  }
  geometry.linemeshpoints = points.Points();

  // Taken before the points are added: with 10 points already in the mesh, line point 1 becomes
  // mesh point 11.
  const int pointOffset = mesh.points.Size();
  for (const Point3d& p : geometry.linemeshpoints) mesh.AddPoint(p);
  PrintMessage(7, "feed with edges");
  for (const int line : geometry.linemeshes.Indices()) {
    AddSegmentsOfLine(geometry, line, pointOffset, mesh);
  }
  return true;
}

void SplitSegments(const STLGeometry& geometry, Mesh& mesh, const Array<Segment>& edges) {
  IndexMap<IndexPair, int> middlePoints;
  for (const Segment& edge : edges) middlePoints.Insert(IndexPair(edge.p1, edge.p2).Sorted());

  for (const int number : mesh.segments.Indices()) {
    const Segment& segment = mesh.segments[number];
    int* const middlePoint = middlePoints.Find(IndexPair(segment.p1, segment.p2).Sorted());
    // Halves added during this loop end at a new point, so their pairs are not in the map and they
    // are not halved again.
    if (middlePoint != nullptr && geometry.lines.InRange(segment.egi1.edgenr)) {
      SplitSegment(geometry, mesh, number, *middlePoint);
    }
  }
}

}  // namespace kelmor
