#include <algorithm>

#include "foundation/messages/messages.h"
#include "meshing/rules/rule_test_mode.h"
#include "meshing/volume/meshing_rule3d.h"

// All lengths are in units of the local mesh size.

namespace kelmor {
namespace {

constexpr double minNormalLength = 1e-10;
// Four points of a hull may be meant to lie in a plane, and then do so only up to rounding.
constexpr double convexityTolerance = 1e-8;
// A triangle whose corners are nowhere deeper than this behind one free face stays outside.
constexpr double grazingDepth = 1e-5;
// Any other triangle is inside once a point of it is this deep behind every free face.
constexpr double insideDepth = 1e-7;

/// What is left of a triangle that is cut by planes, one after the other.
class ClippedTriangle {
public:
  /// Keeps the part where the linear function with these values at the triangle's corners is not
  /// positive; false when that is nothing.
  bool Clip(const std::array<double, 3>& values) {
    const auto valueAt = [&](const Corner& c) {
      return values[0] + c.s * (values[1] - values[0]) + c.t * (values[2] - values[0]);
    };
    const Polygon& old = polygons[current];
    current = 1 - current;
    Polygon& kept = polygons[current];
    const int oldCount = std::exchange(count, 0);
    for (int i = 0, before = oldCount - 1; i < oldCount && count + 2 <= capacity; before = i++) {
      const Corner& a = old[before];
      const Corner& b = old[i];
      const double atA = valueAt(a);
      const double atB = valueAt(b);
      if ((atA > 0) != (atB > 0)) {
        const double share = atA / (atA - atB);
        kept[count++] = {a.s + share * (b.s - a.s), a.t + share * (b.t - a.t)};
      }
      if (atB <= 0) kept[count++] = b;
    }
    return count > 0;
  }

private:
  /// Along the triangle's two edges from its first corner.
  struct Corner {
    double s;
    double t;
  };
  // Each plane adds at most one corner, and the largest hull of a built-in rule has 16 faces.
  static constexpr int capacity = 24;
  using Polygon = std::array<Corner, capacity>;

  std::array<Polygon, 2> polygons{Polygon{{{0, 0}, {1, 0}, {0, 1}}}};
  int current = 0;
  int count = 3;
};

bool ReachesInWithNoSharedCorner(const TriangleCorners& triangle, const FreeSet& set) {
  for (const FreeFace& face : set.faces) {
    const auto isOutside = [&](const Point3d& p) { return face.Value(p) > -grazingDepth; };
    if (std::all_of(triangle.begin(), triangle.end(), isOutside)) return false;
  }
  ClippedTriangle rest;
  return std::all_of(set.faces.begin(), set.faces.end(), [&](const FreeFace& face) {
    const auto height = [&](int i) { return face.Value(triangle[i]) + insideDepth; };
    return rest.Clip({height(0), height(1), height(2)});
  });
}

/// Near the shared corner the set is a cone and the triangle the sector between two directions.
/// Each face of the cone cuts the sector down; both being convex, what happens there decides.
bool ReachesInFromCorner(int corner, Vec3d t1, Vec3d t2, const FreeSet& set) {
  if (ruleTestMode) *debugOut << "Test new: upi = " << corner << '\n';
  const Vec3d normal = Cross(t1, t2).Normalized();
  for (const FreeFace& face : set.faces) {
    if (!face.corners.Contains(corner)) continue;
    if (Cross(face.normal, normal).Length2() < minNormalLength * minNormalLength) continue;
    const double h1 = face.normal * t1;
    const double h2 = face.normal * t2;
    if (ruleTestMode) *debugOut << "out1, out2 = " << (h1 > 0) << ", " << (h2 > 0) << '\n';
    if (h1 > 0 && h2 > 0) return false;
    if (h1 > 0) t1 = (1 / (h1 - h2)) * (h1 * t2 - h2 * t1);
    if (h2 > 0) t2 = (1 / (h2 - h1)) * (h2 * t1 - h1 * t2);
  }
  if (ruleTestMode) *debugOut << "overlap trig, v1, v2, now = " << t1 << ", " << t2 << '\n';
  return true;
}

/// `direction` leads from the shared edge to the triangle's third corner. An edge that is not on
/// the hull has no free face, and so counts as inside.
bool ReachesInFromEdge(int a, int b, const Vec3d& direction, const FreeSet& set) {
  return std::none_of(set.faces.begin(), set.faces.end(), [&](const FreeFace& face) {
    return face.corners.Contains(a) && face.corners.Contains(b) && face.normal * direction > 0;
  });
}

bool IsFreeFace(const IndexTriple& corners, const FreeSet& set) {
  return std::any_of(set.faces.begin(), set.faces.end(), [&](const FreeFace& face) {
    return face.corners.Sorted() == corners.Sorted();
  });
}

/// `shared` holds for each corner the member of the set that it coincides with, or 0.
bool TriangleInFreeSet(const TriangleCorners& p, const std::array<int, 3>& shared,
                       const FreeSet& set) {
  const int sharedCount = 3 - int(std::count(shared.begin(), shared.end(), 0));
  if (sharedCount == 0) return ReachesInWithNoSharedCorner(p, set);
  if (sharedCount == 3) return !IsFreeFace({shared[0], shared[1], shared[2]}, set);

  // Corner i is the odd one out: the only shared one, or the only other one.
  int i = 0;
  while ((shared[i] != 0) != (sharedCount == 1)) i++;
  const int j = (i + 1) % 3;
  const int k = (i + 2) % 3;
  return sharedCount == 1 ? ReachesInFromCorner(shared[i], p[j] - p[i], p[k] - p[i], set)
                          : ReachesInFromEdge(shared[j], shared[k], p[i] - p[j], set);
}

/// A quadrilateral need not be plane, so the triangles of both its diagonals are tested.
bool QuadInFreeSet(const std::array<Point3d, 4>& p, const std::array<int, 4>& shared,
                   const FreeSet& set) {
  if (std::count(shared.begin(), shared.end(), 0) <= 1) return true;
  for (int i = 0; i < 4; i++) {
    const int j = (i + 1) % 4;
    const int k = (i + 2) % 4;
    if (TriangleInFreeSet({p[i], p[j], p[k]}, {shared[i], shared[j], shared[k]}, set)) return true;
  }
  return false;
}

/// Turns reference point numbers into the members of the set at the same places, or 0.
template <std::size_t N>
std::array<int, N> SharedMembers(std::array<int, N> pi, const Array<int>& freezonePointAt,
                                 const FreeSet& set) {
  for (int& point : pi) {
    if (point != 0)
      point = set.members.Contains(freezonePointAt[point]) ? freezonePointAt[point] : 0;
  }
  return pi;
}

}  // namespace

void MeshingRule3d::PlaceFreeZone(const Array<Point3d>& allPoints, int tolClass) {
  const double zoneShare = 1.0 / (2 * tolClass - 1);
  placedFreezone.SetSize(freezone.Size());
  freezoneBox = Box3d::Empty();
  for (const int i : freezone.Indices()) {
    Vec3d position;
    for (const int j : points.Indices()) {
      // In this form a point that is its own limit keeps its place exactly.
      const double limit = freezoneLimitMatrix(i, j);
      position.Add(limit + zoneShare * (freezoneMatrix(i, j) - limit), Vec3d(allPoints[j]));
    }
    placedFreezone[i] = Point3d(position);
    freezoneBox.AddPoint(placedFreezone[i]);
  }

  for (FreeSet& set : freesets) {
    for (FreeFace& face : set.faces) {
      const Point3d& origin = placedFreezone[face.corners.i1];
      const Vec3d normal =
          Cross(placedFreezone[face.corners.i2] - origin, placedFreezone[face.corners.i3] - origin);
      const double length = normal.Length();
      const bool hasPlane = length >= minNormalLength;
      face.normal = hasPlane ? (1 / length) * normal : Vec3d();
      face.offset = hasPlane ? -(face.normal * Vec3d(origin)) : -1;
    }
  }
}

bool MeshingRule3d::FreeZoneIsConvex() const {
  for (const FreeSet& set : freesets) {
    for (const FreeSet::Edge& edge : set.edges) {
      if (set.faces[edge.face].Value(placedFreezone[edge.farPoint]) > convexityTolerance) {
        return false;
      }
    }
  }
  return true;
}

bool MeshingRule3d::PointInFreeZone(const Point3d& p) const {
  return std::any_of(freesets.begin(), freesets.end(), [&](const FreeSet& set) {
    return std::all_of(set.faces.begin(), set.faces.end(),
                       [&](const FreeFace& face) { return face.Value(p) <= 0; });
  });
}

bool MeshingRule3d::TriangleInFreeZone(const TriangleCorners& triangle,
                                       const std::array<int, 3>& pi) const {
  return std::any_of(freesets.begin(), freesets.end(), [&](const FreeSet& set) {
    return TriangleInFreeSet(triangle, SharedMembers(pi, freezonePointAt, set), set);
  });
}

bool MeshingRule3d::QuadInFreeZone(const std::array<Point3d, 4>& quad,
                                   const std::array<int, 4>& pi) const {
  return std::any_of(freesets.begin(), freesets.end(), [&](const FreeSet& set) {
    return QuadInFreeSet(quad, SharedMembers(pi, freezonePointAt, set), set);
  });
}

}  // namespace kelmor
