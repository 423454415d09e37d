#include "foundation/geometry/intersection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/geometry/small_solvers.h"
#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

// Relative to the product of the lengths of the segment and of two edges.
constexpr double parallelVolume = 1e-10;

// Relative to the first edge of the triangle.
constexpr double samePointDistance = 1e-8;

// How far a coordinate may fall below zero for a direction to count as inside a wedge.
constexpr double wedgeTolerance = 1e-8;

double Tolerance(const TriangleCorners& triangle) {
  return samePointDistance * Dist(triangle[0], triangle[1]);
}

/// The corners of the face that leaves out corner `first` + 3.
TriangleCorners Face(const TetCorners& tet, int first) {
  return {tet[first % 4], tet[(first + 1) % 4], tet[(first + 2) % 4]};
}

/// The first corner of the first edge of `edges` that crosses `triangle`; −1 when none does.
int CrossingEdge(const TriangleCorners& edges, const TriangleCorners& triangle) {
  for (int i = 0; i < 3; ++i) {
    if (IntersectTriangleLine(triangle, edges[i], edges[(i + 1) % 3])) return i;
  }
  return -1;
}

bool IntersectApart(const TetCorners& tet, const TriangleCorners& triangle, double eps) {
  constexpr unsigned allCorners = 0b111;
  unsigned outsideSomeFace = 0;
  for (int opposite = 0; opposite < 4; ++opposite) {
    const TriangleCorners face = Face(tet, opposite + 1);
    Vec3d normal = Cross(face[1] - face[0], face[2] - face[0]);
    if (normal * (tet[opposite] - face[0]) > 0) normal = -normal;
    const double margin = eps * normal.Length();

    unsigned outside = 0;
    for (int i = 0; i < 3; ++i) {
      if (normal * (triangle[i] - face[0]) >= margin) outside |= 1U << i;
    }
    if (outside == allCorners) return false;
    outsideSomeFace |= outside;
  }
  if (outsideSomeFace != allCorners) return true;

  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      if (IntersectTriangleLine(triangle, tet[i], tet[j])) return true;
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (CrossingEdge(triangle, Face(tet, i)) >= 0) return true;
  }
  return false;
}

// Relative to the longest edge of two triangles: a corner so close to a plane lies in it.
constexpr double inPlaneDistance = 1e-10;
// Relative to the square of that edge: a smaller overlap of two triangles in a plane is a sliver.
constexpr double sliverArea = 1e-9;

double LongestEdge(const TriangleCorners& a, const TriangleCorners& b) {
  double longest = 0;
  for (const TriangleCorners* t : {&a, &b}) {
    for (int i = 0; i < 3; ++i) longest = std::max(longest, Dist((*t)[i], (*t)[(i + 1) % 3]));
  }
  return longest;
}

/// The distances of the corners of `t` above the plane of `p`: -1 below, 0 in it, 1 above.
std::array<int, 3> Sides(const TriangleCorners& t, const TriangleCorners& p, double tolerance,
                         std::array<double, 3>& heights) {
  const Vec3d normal = Cross(p[1] - p[0], p[2] - p[0]).Normalized();
  std::array<int, 3> sides{};
  for (int i = 0; i < 3; ++i) {
    heights[i] = normal * (t[i] - p[0]);
    sides[i] = heights[i] > tolerance ? 1 : heights[i] < -tolerance ? -1 : 0;
  }
  return sides;
}

/// The ends of the segment in which `t` meets the plane of `p`, when some corner of `t` lies above
/// that plane and some below. All of the segment but its ends is then inside `t`.
std::optional<std::array<Point3d, 2>> Chord(const TriangleCorners& t, const TriangleCorners& p,
                                            double tolerance) {
  std::array<double, 3> heights{};
  const std::array<int, 3> sides = Sides(t, p, tolerance, heights);
  if (std::ranges::find(sides, 1) == sides.end() || std::ranges::find(sides, -1) == sides.end()) {
    return std::nullopt;
  }
  std::array<Point3d, 2> ends;
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    if (sides[i] == 0) ends[count++] = t[i];
    if (sides[i] * sides[j] < 0) {
      ends[count++] = t[i] + heights[i] / (heights[i] - heights[j]) * (t[j] - t[i]);
    }
  }
  return ends;
}

bool InPlane(const TriangleCorners& t, const TriangleCorners& p, double tolerance) {
  std::array<double, 3> heights{};
  const std::array<int, 3> sides = Sides(t, p, tolerance, heights);
  return std::ranges::all_of(sides, [](int side) { return side == 0; });
}

/// Keeps the part of a convex polygon on the left of the edge from `from` to `to`, seen from the
/// side that `normal` points to.
std::vector<Point3d> ClipLeftOf(const std::vector<Point3d>& polygon, const Point3d& from,
                                const Point3d& to, const Vec3d& normal) {
  const Vec3d inward = Cross(normal, to - from);
  std::vector<Point3d> kept;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point3d& p = polygon[i];
    const Point3d& q = polygon[(i + 1) % polygon.size()];
    const double hp = inward * (p - from);
    const double hq = inward * (q - from);
    if (hp >= 0) kept.push_back(p);
    if ((hp < 0) != (hq < 0)) kept.push_back(p + hp / (hp - hq) * (q - p));
  }
  return kept;
}

/// Whether `v` points strictly into the cone of three edges.
bool InsideCone(const std::array<Vec3d, 3>& edges, const Vec3d& v) {
  const auto weights = SolveLinearSystem(edges[0], edges[1], edges[2], v);
  return weights && std::min({weights->x, weights->y, weights->z}) > wedgeTolerance;
}

/// Both bodies are convex, so they meet beyond a common vertex exactly when their corners there do:
/// the cone of the tetrahedron's edges, and the wedge of the triangle's edges `a` and `b`.
bool IntersectCorners(const std::array<Vec3d, 3>& edges, const Vec3d& a, const Vec3d& b,
                      double eps) {
  const Vec3d triangleNormal = Cross(a, b);
  for (int i = 0; i < 3; ++i) {
    const Vec3d& f = edges[i];
    const Vec3d& g = edges[(i + 1) % 3];
    const Vec3d commonLine = Cross(Cross(f, g), triangleNormal);
    if (commonLine.Length() < (eps * eps) * (eps * eps)) continue;

    // Of the line's two directions, only the one with s + t > 0 can lie in the triangle's wedge.
    const Vec3d w = commonLine.Normalized();
    const PlaneCoordinates inTriangle = LocalCoordinates(a, b, w);
    const PlaneCoordinates inFace = LocalCoordinates(f, g, w);
    const double sign = std::copysign(1.0, inTriangle.s + inTriangle.t);
    if (sign * inTriangle.s > -wedgeTolerance && sign * inTriangle.t > -wedgeTolerance &&
        sign * inFace.s > -wedgeTolerance && sign * inFace.t > -wedgeTolerance) {
      return true;
    }
  }
  // A wedge that crosses no face lies wholly outside the cone, or wholly inside.
  return InsideCone(edges, a) && InsideCone(edges, b);
}

/// Whether `c` lies in the dihedral wedge that `f` and `g` span around the edge.
bool InsideDihedralWedge(const Vec3d& edge, const Vec3d& f, const Vec3d& g, const Vec3d& c) {
  const Vec3d e = edge.Normalized();
  const auto [s, t] = LocalCoordinates(f - (e * f) * e, g - (e * g) * e, c);
  return s >= -wedgeTolerance && t >= -wedgeTolerance;
}

/// `same(i, j)` tells whether corner i of the tetrahedron is corner j of the triangle.
template <class Same>
bool IntersectTetTriangleWith(const TetCorners& tet, const TriangleCorners& triangle, double eps,
                              Same same) {
  std::array<int, 3> inTet{};
  std::array<int, 3> inTriangle{};
  int common = 0;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 4; ++i) {
      if (!same(i, j)) continue;
      inTet[common] = i;
      inTriangle[common++] = j;
      break;
    }
  }
  if (common == 0) return IntersectApart(tet, triangle, eps);
  if (common == 3) return false;

  const Point3d& apex = tet[inTet[0]];
  std::array<Vec3d, 3> otherEdges;
  for (int i = 0, count = 0; i < 4; ++i) {
    if (i != inTet[0] && i != inTet[common - 1]) otherEdges[count++] = tet[i] - apex;
  }
  if (common == 1) {
    return IntersectCorners(otherEdges, triangle[(inTriangle[0] + 1) % 3] - apex,
                            triangle[(inTriangle[0] + 2) % 3] - apex, eps);
  }
  return InsideDihedralWedge(tet[inTet[1]] - apex, otherEdges[0], otherEdges[1],
                             triangle[3 - inTriangle[0] - inTriangle[1]] - apex);
}

bool TraceCrossingEdge(const char* label, const TriangleCorners& edges,
                       const TriangleCorners& triangle) {
  const int i = CrossingEdge(edges, triangle);
  if (i < 0) return false;
  *debugOut << label << ", line = " << edges[i] << " - " << edges[(i + 1) % 3] << '\n';
  return true;
}

}  // namespace

bool IntersectTriangleLine(const TriangleCorners& triangle, const Point3d& from,
                           const Point3d& to) {
  // Cramer's rule for from + λ·d = corner + μ1·e1 + μ2·e2. The unknowns are left multiplied by
  // |det|, which saves the divisions and keeps a hit on an edge exact for exact input.
  const Vec3d d = to - from;
  const Vec3d e1 = triangle[1] - triangle[0];
  const Vec3d e2 = triangle[2] - triangle[0];
  const Vec3d r = from - triangle[0];
  const Vec3d normal = Cross(e1, e2);
  const double det = -(d * normal);
  const double sign = std::copysign(1.0, det);
  const double one = std::abs(det);

  const double lambda = sign * (r * normal);
  if (lambda < 0 || lambda > one) return false;

  const Vec3d moment = Cross(d, r);
  const double mu1 = -sign * (moment * e2);
  const double mu2 = sign * (moment * e1);
  return mu1 >= 0 && mu2 >= 0 && mu1 + mu2 <= one &&
         one > parallelVolume * d.Length() * e1.Length() * e2.Length();
}

bool IntersectTetTriangle(const TetCorners& tet, const TriangleCorners& triangle) {
  const double eps = Tolerance(triangle);
  return IntersectTetTriangleWith(
      tet, triangle, eps, [&](int i, int j) { return Dist2(tet[i], triangle[j]) < eps * eps; });
}

bool IntersectTetTriangle(const TetCorners& tet, const TriangleCorners& triangle,
                          const std::array<int, 4>& tetNumbers,
                          const std::array<int, 3>& triangleNumbers) {
  return IntersectTetTriangleWith(tet, triangle, Tolerance(triangle), [&](int i, int j) {
    return tetNumbers[i] == triangleNumbers[j];
  });
}

bool IntersectTriangleTriangle(const TriangleCorners& a, const TriangleCorners& b) {
  const double eps = Tolerance(a);
  for (const Point3d& p : a) {
    for (const Point3d& q : b) {
      if (Dist2(p, q) <= eps * eps) return false;
    }
  }
  return TraceCrossingEdge("int1", b, a) || TraceCrossingEdge("int2", a, b);
}

std::optional<std::array<Point3d, 2>> CrossingSegment(const TriangleCorners& a,
                                                      const TriangleCorners& b) {
  const double tolerance = inPlaneDistance * LongestEdge(a, b);
  const auto chordA = Chord(a, b, tolerance);
  const auto chordB = chordA ? Chord(b, a, tolerance) : std::nullopt;
  if (!chordB) return std::nullopt;

  // Both chords lie on the line where the planes meet; the triangles cross where they overlap.
  const Vec3d along = Cross(Cross(a[1] - a[0], a[2] - a[0]).Normalized(),
                            Cross(b[1] - b[0], b[2] - b[0]).Normalized())
                          .Normalized();
  const auto sorted = [&](const std::array<Point3d, 2>& chord) {
    return along * (chord[0] - chord[1]) <= 0 ? chord : std::array{chord[1], chord[0]};
  };
  const std::array<Point3d, 2> ca = sorted(*chordA);
  const std::array<Point3d, 2> cb = sorted(*chordB);
  const auto at = [&](const Point3d& p) { return along * Vec3d(p); };
  const Point3d& low = at(ca[0]) > at(cb[0]) ? ca[0] : cb[0];
  const Point3d& high = at(ca[1]) < at(cb[1]) ? ca[1] : cb[1];
  if (at(high) - at(low) <= tolerance) return std::nullopt;
  return std::array{low, high};
}

std::optional<Point3d> CrossingPoint(const TriangleCorners& a, const TriangleCorners& b) {
  const auto segment = CrossingSegment(a, b);
  if (!segment) return std::nullopt;
  return Center((*segment)[0], (*segment)[1]);
}

std::optional<Point3d> OverlapInPlane(const TriangleCorners& a, const TriangleCorners& b) {
  const double longest = LongestEdge(a, b);
  const double tolerance = inPlaneDistance * longest;
  if (!InPlane(a, b, tolerance) || !InPlane(b, a, tolerance)) return std::nullopt;

  const Vec3d normal = Cross(b[1] - b[0], b[2] - b[0]);
  std::vector<Point3d> overlap(a.begin(), a.end());
  for (int i = 0; i < 3 && !overlap.empty(); ++i) {
    overlap = ClipLeftOf(overlap, b[i], b[(i + 1) % 3], normal);
  }
  if (overlap.size() < 3) return std::nullopt;
  Vec3d twiceArea;
  Vec3d sum;
  for (std::size_t i = 0; i < overlap.size(); ++i) {
    twiceArea += Cross(overlap[i] - overlap[0], overlap[(i + 1) % overlap.size()] - overlap[0]);
    sum += overlap[i] - overlap[0];
  }
  if (twiceArea.Length() <= 2 * sliverArea * longest * longest) return std::nullopt;
  return overlap[0] + sum / double(overlap.size());
}

}  // namespace kelmor
