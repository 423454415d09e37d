#pragma once

#include "foundation/containers/array.h"
#include "foundation/search/point_grid.h"
#include "stl/topology/stl_triangle.h"

namespace kelmor {

class Mesh;

/// The points of the meshed lines. Lines that meet share the point at which they do.
class STLMeshedPoints {
public:
  /// The number of the first point within 1e-8 of `p`; `p` is appended when there is none.
  int AddPointIfAbsent(const Point3d& p);
  const Array<Point3d>& Points() const { return points; }

private:
  static constexpr double tolerance = 1e-8;

  Array<Point3d> points;
  PointGrid grid{100 * tolerance};
};

/// A polyline along feature edges, with the triangles on both sides.
///
/// A line of the geometry runs through the geometry's points and has a pair of triangles per
/// segment. A meshed line runs through the meshed points and has a pair per point.
class STLLine {
public:
  void AppendPoint(int point) { pointnumbers.Append(point); }
  void AppendLeftTrig(int trig) { lefttrigs.Append(trig); }
  void AppendRightTrig(int trig) { righttrigs.Append(trig); }
  /// Computes the distances along a line of the geometry, once it is complete or has moved.
  void Measure(const Array<Point3d>& points);

  const Array<int>& PointNumbers() const { return pointnumbers; }
  int PointCount() const { return pointnumbers.Size(); }
  int PointNumber(int i) const { return pointnumbers[i]; }
  int FirstPoint() const { return pointnumbers[1]; }
  int LastPoint() const { return pointnumbers[PointCount()]; }
  bool IsClosed() const { return FirstPoint() == LastPoint(); }

  /// Segment i joins the points i and i + 1.
  int SegmentCount() const { return PointCount() < 2 ? 0 : PointCount() - 1; }
  IndexPair SegmentPoints(int i) const { return {pointnumbers[i], pointnumbers[i + 1]}; }
  double SegmentLength(const Array<Point3d>& points, int i) const;
  double LineLength(const Array<Point3d>& points) const;

  /// The triangle that runs along the line in its direction, and the one that runs against it.
  /// A system error and 0 beyond the end.
  int GetLeftTrig(int i) const;
  int GetRightTrig(int i) const;

  /// How far point i is from the start, measured along the line of the geometry.
  double PointDistance(int i) const { return distances[i]; }

  struct Place {
    Point3d point;
    int segment = 0;
  };

  /// The place at arc length `distance` on a measured line, clamped to its ends.
  Place PointAtDistance(const Array<Point3d>& points, double distance) const;

  /// Divides a measured line into segments that follow the local size of `mesh`: at least three
  /// for a closed line and two for one that needs a split. The new points go into `meshedPoints`.
  STLLine Subdivide(const Array<Point3d>& points, STLMeshedPoints& meshedPoints,
                    const Mesh& mesh) const;
  /// How many segments `Subdivide` would make, found without making them.
  double SegmentsNeeded(const Array<Point3d>& points, const Mesh& mesh) const;

  /// Set where a single segment would collapse or coincide with that of another line.
  bool needssplit = false;

private:
  int LeastSegmentCount() const;

  Array<int> pointnumbers;
  Array<int> lefttrigs;
  Array<int> righttrigs;
  Array<double> distances;
};

}  // namespace kelmor
