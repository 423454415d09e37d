#pragma once

#include <iosfwd>

#include "foundation/containers/array.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

class CsgModel;

/// A point from which an edge can be traced, with the direction in which that edge leaves it.
struct SpecialPoint {
  /// Directions closer than this are the same.
  static constexpr double sameDirection = 1e-4;

  bool HasSurfaces(int a, int b) const { return (s1 == a && s2 == b) || (s1 == b && s2 == a); }
  /// Whether the edge stays on both these surfaces beyond p. Its tangent does not tell: where a
  /// circle touches a line, two edges leave in the same direction.
  bool RunsAlong(const CsgModel& model, int a, int b) const;

  Point3d p;
  Vec3d v;  ///< The unit tangent of the edge.
  /// Edges end here: three surfaces meet, or the user asked for it. Otherwise the point only makes
  /// sure that a closed curve is found.
  bool unconditional = false;
  int s1 = 0;  ///< The model numbers of the two surfaces that the edge follows.
  int s2 = 0;
};

std::ostream& operator<<(std::ostream& out, const SpecialPoint& point);

/// What the last analysis of a model found. The job replaces each list as a whole and between two
/// of its safe points, so the window may read them during a `JobPause`.
extern Array<Point3d> candidatePoints;
extern Array<SpecialPoint> specialPoints;

/// One special point for every edge of a top-level entry that leaves one of the candidates.
Array<SpecialPoint> AnalyzeSpecialPoints(const CsgModel& model, const Array<Point3d>& candidates);

}  // namespace kelmor
