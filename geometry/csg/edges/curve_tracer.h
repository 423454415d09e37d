#pragma once

#include "foundation/containers/array.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

class CsgModel;
class Mesh;
class OpenPoints;

/// A fine polyline along the curve in which two surfaces meet.
struct TracedCurve {
  double Length() const;

  int s1 = 0;
  int s2 = 0;
  Array<Point3d> points;
  Array<double> parameters;  ///< The length up to each point, measured in local mesh sizes.
  int end = 0;               ///< The special point reached; 0 when the line was given up.
};

/// Follows the edge that leaves an open special point up to the first unconditional one that
/// points back along it, in steps of a tenth of the local mesh size or less; h is the largest size.
///
/// Gives up a line that runs off to `FarDistance`, gets stuck where its surfaces touch, comes
/// round to its start without an end, or takes millions of steps, and also at a stop request.
TracedCurve TraceCurve(const CsgModel& model, const OpenPoints& open, int start, double h,
                       const Mesh& mesh);

}  // namespace kelmor
