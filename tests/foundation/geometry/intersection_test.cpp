/*
 * Checks the intersection predicates on hand-picked boundary cases and on random input. For
 * tetrahedron against triangle, AreaInside supplies an independent answer by clipping the triangle
 * and measuring what remains. Corners that both shapes share get special attention, because
 * neighbours in a mesh touch without counting as intersecting.
 */
#include "foundation/geometry/intersection.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

constexpr TriangleCorners unitTriangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
constexpr TetCorners unitTet{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

/// The area that is left of the triangle when the tetrahedron's four planes have clipped it.
double AreaInside(const TetCorners& tet, const TriangleCorners& triangle) {
  std::vector<Point3d> polygon(triangle.begin(), triangle.end());
  for (int face = 0; face < 4; ++face) {
    const Point3d& base = tet[(face + 1) % 4];
    const Vec3d normal = Cross(tet[(face + 2) % 4] - base, tet[(face + 3) % 4] - base);
    // Dividing by the height of the opposite corner gives 1 there and 0 on the face, so the inside
    // is positive whichever way the normal points.
    const auto height = [&](const Point3d& p) {
      return normal * (p - base) / (normal * (tet[face] - base));
    };
    std::vector<Point3d> clipped;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const Point3d& p = polygon[i];
      const Point3d& q = polygon[(i + 1) % polygon.size()];
      if (height(p) >= 0) clipped.push_back(p);
      if ((height(p) >= 0) != (height(q) >= 0)) {
        // The heights differ in sign, so the divisor cannot be zero. Heights 0.75 and -0.25 put
        // the new corner three quarters of the way from p to q.
        clipped.push_back(p + height(p) / (height(p) - height(q)) * (q - p));
      }
    }
    polygon = clipped;
  }
  double area = 0;
  // A fan from the first corner suffices because clipping keeps the polygon convex. Fewer than
  // three corners give area 0.
  for (std::size_t i = 2; i < polygon.size(); ++i) {
    area += 0.5 * Cross(polygon[i - 1] - polygon[0], polygon[i] - polygon[0]).Length();
  }
  return area;
}

TEST(IntersectTriangleLine, IncludesTheBoundaryButNotThePlane) {
  const struct {
    Point3d from, to;
    bool crosses;
  } cases[] = {
      {{0.2, 0.2, -1}, {0.3, 0.1, 1}, true},
      {{0.5, 0.5, 1}, {0.5, 0.5, 0}, true},
      {{0, 0, -1}, {0, 0, 1}, true},
      {{0.2, 0.2, 0.1}, {0.2, 0.2, 1}, false},
      {{0.6, 0.6, -1}, {0.6, 0.6, 1}, false},
      {{-0.1, 0.2, -1}, {-0.1, 0.2, 1}, false},
      {{0.2, -0.1, -1}, {0.2, -0.1, 1}, false},
      {{-1, 0.2, 0}, {1, 0.2, 0}, false},
      {{0.2, 0.2, 0}, {0.2, 0.2, 0}, false},
      {{0, 0.2, -1e-12}, {0.5, 0.2, 1e-12}, false},
  };
  // Each segment is tried in both directions. The last case crosses the plane so flatly, rising
  // 2e-12 over a length of 0.5, that it must count as parallel.
  for (const auto& c : cases) {
    EXPECT_EQ(IntersectTriangleLine(unitTriangle, c.from, c.to), c.crosses) << c.from << c.to;
    EXPECT_EQ(IntersectTriangleLine(unitTriangle, c.to, c.from), c.crosses) << c.to << c.from;
  }
}

TEST(IntersectTetTriangle, AgreesWithClippingForAnyNumberOfCommonVertices) {
  RandomGeometry random;
  for (int common = 0; common <= 2; ++common) {
    int hits = 0;
    for (int trial = 0; trial < 4000; ++trial) {
      const TetCorners tet{random.Point(), random.Point(), random.Point(), random.Point()};
      TriangleCorners triangle{random.Point(), random.Point(), random.Point()};
      std::array<int, 3> numbers{5, 6, 7};
      const int inTet = random.Integer(0, 3);
      const int stride = random.Integer(1, 3);
      for (int k = 0; k < common; ++k) {
        // A stride of 1 to 3 makes the second common corner differ from the first, and the trial
        // number rotates which triangle corners are replaced.
        const int corner = (inTet + k * stride) % 4;
        triangle[(trial + k) % 3] = tet[corner];
        // Common corners take the tetrahedron's numbers 1 to 4, while the others keep 5 to 7, so
        // the numbered overload can recognise them.
        numbers[(trial + k) % 3] = corner + 1;
      }

      // Touching at a common corner or edge leaves at most rounding noise as area, which this
      // limit discards.
      const bool expected = AreaInside(tet, triangle) > 1e-12;
      hits += expected;
      ASSERT_EQ(IntersectTetTriangle(tet, triangle), expected) << common << ", " << trial;
      ASSERT_EQ(IntersectTetTriangle(tet, triangle, {1, 2, 3, 4}, numbers), expected);
    }
    // Guards against a test that passes because hardly any pair intersects.
    EXPECT_GT(hits, 300);
  }
}

TEST(IntersectTetTriangle, AFaceDoesNotCountUnlessItsPointsAreOthers) {
  EXPECT_FALSE(IntersectTetTriangle(unitTet, unitTriangle));
  EXPECT_FALSE(IntersectTetTriangle(unitTet, unitTriangle, {1, 2, 3, 4}, {1, 2, 3}));
  // The same coordinates under other numbers belong to a foreign triangle, so its contact with the
  // face counts.
  EXPECT_TRUE(IntersectTetTriangle(unitTet, unitTriangle, {1, 2, 3, 4}, {5, 6, 7}));
}

TEST(IntersectTriangleTriangle, FindsAPiercingEdgeOfEitherButSparesNeighbours) {
  const struct {
    TriangleCorners other;
    bool intersects;
  } cases[] = {
      {{{{0.2, 0.2, -1}, {0.2, 0.3, 1}, {0.3, 0.2, 1}}}, true},
      {{{{0.2, 0.2, 0.1}, {0.2, 0.3, 1}, {0.3, 0.2, 1}}}, false},
      {{{{1e-10, 0, 0}, {0.3, 0.3, 1}, {0.3, 0.3, -1}}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntersectTriangleTriangle(unitTriangle, c.other), c.intersects);
    EXPECT_EQ(IntersectTriangleTriangle(c.other, unitTriangle), c.intersects);
  }
}

}  // namespace
}  // namespace kelmor
