#pragma once

#include <iosfwd>

#include "mesh/segment.h"

namespace kelmor {

/// One face of the mesh: what the surface elements with the same `index` have in common.
/// Their right-hand normal points from `domin` into `domout`; domain 0 is the outside.
struct FaceDescriptor {
  FaceDescriptor() = default;
  /// The boundary condition starts as the surface number.
  FaceDescriptor(int surface, int inside, int outside, int topLevelSurface)
      : surfnr(surface),
        domin(inside),
        domout(outside),
        tlosurf(topLevelSurface),
        bcprop(surface) {}
  /// The face that the segment bounds, with boundary condition 0.
  explicit FaceDescriptor(const Segment& segment)
      : surfnr(segment.si),
        domin(segment.domin),
        domout(segment.domout),
        tlosurf(segment.tlosurf) {}

  bool SegmentFits(const Segment& segment) const {
    return surfnr == segment.si && domin == segment.domin && domout == segment.domout &&
           tlosurf == segment.tlosurf;
  }
  bool operator==(const FaceDescriptor&) const = default;

  int surfnr = 0;  ///< Surface in the geometry, or 0.
  int domin = 0;
  int domout = 0;
  int tlosurf = 0;  ///< Top-level surface, which gives the display colour.
  int bcprop = 0;   ///< Boundary condition.
};

/// Writes one whole line.
void PrintFaceDescriptor(std::ostream& out, const FaceDescriptor& face);

}  // namespace kelmor
