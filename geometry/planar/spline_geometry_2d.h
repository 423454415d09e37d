#pragma once

#include <memory>
#include <string>

#include "geometry/planar/spline_segments.h"

namespace kelmor {

class Mesh;
class MeshSizeTree;

/// Planar domains, bounded by lines, splines and circle arcs between numbered points.
class SplineGeometry2d {
public:
  struct Bounds {
    Point2d pmin;
    Point2d pmax;
  };

  /// Replaces the geometry by that of an ".in2d" file. A file that is unreadable or malformed
  /// gives a file error, and the geometry stays as it was.
  [[nodiscard]] bool Load(const std::string& fileName);
  /// The same from a file's content; the name is for the messages.
  [[nodiscard]] bool Parse(std::string content, const std::string& fileName);

  /// The box of 20 points on every curve; the origin when there is no curve.
  Bounds GetBoundingBox() const;

  /// Adds the points and then the segments of the boundary to an empty mesh, for the global size
  /// h. Segment ends that coincide share a point. False, with an error message, when the boundary
  /// would have more segments than can be meshed.
  ///
  /// With `limits`, a segment is then halved until it is not much longer than the cells it meets.
  [[nodiscard]] bool PartitionBoundary(double h, Mesh& mesh,
                                       const MeshSizeTree* limits = nullptr) const;

  Array<SplinePoint2d> points;
  /// A mesh segment's edge number is its curve's number here.
  Array<std::unique_ptr<splinesegment>> splines;
  /// Away from a refined point, the size grows by the distance divided by this.
  double grading = 1;
};

}  // namespace kelmor
