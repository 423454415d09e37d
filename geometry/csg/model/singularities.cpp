/*
 * Finds the mesh points on the common boundary of two or three solids and makes the mesh finer
 * around them. The points must be collected before the mesh size is set, since an empty list
 * restricts nothing. The solids are held by pointer and have to outlive these objects.
 */
#include "geometry/csg/model/singularities.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <sstream>

#include "foundation/messages/messages.h"
#include "geometry/csg/model/solid.h"
#include "mesh/mesh.h"

namespace kelmor {

namespace {

constexpr double smallestBeta = 0.001;
constexpr double onEdgeEps = 0.001;

bool IsOnAllBoundaries(std::span<const Solid* const> solids, const Point3d& p, double eps) {
  return std::all_of(solids.begin(), solids.end(), [&](const Solid* solid) {
    return solid->ClassifyPoint(p, eps) == Location::Boundary;
  });
}

// With h = 0.1 and beta = 0.5 the exponent is 2 and the size becomes 0.01; beta = 1 leaves h
// unchanged. For h below 1, a smaller beta gives a finer mesh.
void GradeTowards(const Array<Point3d>& points, double beta, Mesh& mesh, double h) {
  const double localH = std::pow(h, 1 / beta);
  for (const Point3d& p : points) mesh.RestrictLocalH(p, localH);
}

}  // namespace

SingularEdge::SingularEdge(double gradingExponent, const Solid& solid1, const Solid& solid2)
    : beta(gradingExponent), solids{&solid1, &solid2} {
  if (beta > 1) {
    beta = 1;
    OutputMessage("Warning: beta set to 1\n");
  }
  // The lower bound keeps 1 / beta finite and at most 1000. Zero and negative exponents end up
  // here too.
  if (beta <= smallestBeta) {
    beta = smallestBeta;
    OutputMessage("Warning: beta set to minimal value 0.001\n");
  }
}

void SingularEdge::FindPointsOnEdge(const Mesh& mesh) {
  *debugOut << "find points on edge\n";
  segments.Clear();
  points.Clear();
  for (const Segment& segment : mesh.segments) {
    const Point3d& p1 = mesh.points[segment.p1];
    const Point3d& p2 = mesh.points[segment.p2];
    if (!IsOnAllBoundaries(solids, p1, onEdgeEps) || !IsOnAllBoundaries(solids, p2, onEdgeEps)) {
      continue;
    }
    segments.Append({segment.p1, segment.p2});
    OutputMessage(Join("sing segment << ", segment.p1, ", ", segment.p2, "\n"));
    // Points are not made unique: segments 1-2 and 2-3 add four entries, with point 2 twice, which
    // just repeats the same restriction.
    points.Append(p1);
    points.Append(p2);
  }

  *debugOut << "Singular points:\n";
  for (const Point3d& p : points) *debugOut << p << '\n';
}

void SingularEdge::SetMeshSize(Mesh& mesh, double h) const { GradeTowards(points, beta, mesh, h); }

SingularPoint::SingularPoint(double gradingExponent, const Solid& solid1, const Solid& solid2,
                             const Solid& solid3)
    : beta(gradingExponent), solids{&solid1, &solid2, &solid3} {}

void SingularPoint::FindPoints(const Mesh& mesh) {
  points.Clear();
  for (const Point3d& p : mesh.points) {
    if (!IsOnAllBoundaries(solids, p, boundaryEps)) continue;
    points.Append(p);
    std::ostringstream line;
    line << "Point " << p << " is a singular point\n";
    OutputMessage(line.str());
  }
}

void SingularPoint::SetMeshSize(Mesh& mesh, double h) const { GradeTowards(points, beta, mesh, h); }

}  // namespace kelmor
