#pragma once

#include <iosfwd>

namespace kelmor {

/// The position of a point on a geometric edge.
struct EdgeGeomInfo {
  int edgenr = 1;
  double dist = 0;  ///< Parameter along that edge.
};

/// A piece of a geometric edge, as the boundary of one face sees it. An edge between two faces
/// has two segments over each pair of points, running in opposite directions.
struct Segment {
  struct Flags {
    bool anisotropic = false;  ///< z-refinement grades the mesh towards this segment.
    /// Of the segments that the faces at an edge lay over one pair of points, one stands for the
    /// edge itself. It runs either along the direction in which the edge was traced or against it.
    bool alongEdge = false;
    bool againstEdge = false;
  };

  bool IsDeleted() const { return p1 == 0; }
  void Delete() { p1 = p2 = 0; }

  int p1 = 0;
  int p2 = 0;
  int edgenr = 0;  ///< The geometric edge.
  Flags flags;
  int si = 0;  ///< The face's surface, or its face descriptor once those are made.
  int domin = 0;
  int domout = 0;
  int tlosurf = 0;
  int geominfo1 = 0;  ///< Point geometry info of `p1` on the face.
  int geominfo2 = 0;
  int surfnr1 = 0;  ///< The two surfaces that meet at the edge.
  int surfnr2 = 0;
  int middle = 0;  ///< Middle node of a second-order segment, or 0.
  EdgeGeomInfo egi1;
  EdgeGeomInfo egi2;
};

void PrintSegment(std::ostream& out, const Segment& segment);
std::ostream& operator<<(std::ostream& out, const Segment& segment);

}  // namespace kelmor
