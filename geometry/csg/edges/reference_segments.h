#pragma once

#include "foundation/containers/array.h"
#include "mesh/segment.h"

namespace kelmor {

class CsgModel;
struct TracedCurve;

/// The pattern for the segments that one face lays along an edge: all but their points.
struct ReferenceSegment {
  Segment segment;
  /// They run against the direction of tracing, so as to have the face on their left.
  bool reversed = false;
};

/// One pattern for each side of each surface on which a top-level entry has a face at the curve.
Array<ReferenceSegment> MakeReferenceSegments(const CsgModel& model, const TracedCurve& curve,
                                              int edgeNumber);

}  // namespace kelmor
