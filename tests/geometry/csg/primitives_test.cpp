/*
 * Checks the solid primitives mostly against their own answers: classifying a point at a tolerance
 * of zero or 1e-6 is the yardstick for box classification, surface normals and moved clones. Those
 * checks run over one table of text forms, which the fixture turns into primitives, and probe them
 * with points from a seeded generator. The remaining tests build surfaces from known numbers to
 * pin down tangent plane mapping, comparison, coefficient data, face numbers and projection onto
 * an intersection curve.
 */
#include <sstream>

#include "geometry/csg/analysis/surface_intersection.h"
#include "geometry/csg/primitives/brick.h"
#include "geometry/csg/primitives/cone.h"
#include "geometry/csg/primitives/cylinder.h"
#include "geometry/csg/primitives/sphere.h"
#include "meshing/surface/meshing2.h"
#include "tests/geometry/csg/csg_fixture.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// New forms belong at the end, because the frame test picks the first four by index. The first two
// revolutions list the same profile points in opposite order, so neither direction may swap inside
// and outside.
constexpr const char* everyPrimitive[] = {
    "plane(0.1,0.2,0.3;1,-2,2)",
    "sphere(0.1,0.2,0.3;1.1)",
    "cylinder(0,0.1,0;1,1,2;0.7)",
    "cone(0,0,-1;1;0.5,0.2,0;0.4)",
    "cone(0,0,0;2;0,0.01,0.1;0.2)",
    "orthobrick(1,0.5,1.2;-1,-0.7,0)",
    "polyhedron(0,0,0;2,0,0;0,2,0;0,0,2;;1,3,2;1,2,4;2,3,4;3,1,4)",
    "revolution(0,0,-1;0.2,0.1,0;0,1;1,0.5;2,1;1,1.5)",
    "revolution(0,0,-1;0,0,0;1,1.5;2,1;1,0.5;0,1)",
    "revolution(0,0,-1;0,0,0;0,0;2,0;1,1.5)",
};

class Primitives : public CsgTest {
protected:
  Primitive& Make(const std::string& form) { return *Define(form).S1()->GetPrimitive(); }
  Point3d Anywhere(double reach = 2) {
    return {random.Real(-reach, reach), random.Real(-reach, reach), random.Real(-reach, reach)};
  }

  RandomGeometry random{1};
};

TEST_F(Primitives, ABoxCalledInsideOrOutsideHoldsOnlySuchPoints) {
  for (const char* form : everyPrimitive) {
    const Primitive& primitive = Make(form);
    int decided = 0;
    for (int i = 0; i < 2000; ++i) {
      const SubdivBox3d box = Enlarged(Box3d(Anywhere()), random.Real(0.01, 0.3));
      const Location location = primitive.ClassifyBox(box);
      // Boundary counts as undecided and is no error. The count below fails a classifier that
      // answers this too freely, since it must commit itself on more than 200 of 2000 boxes.
      if (location == Location::Boundary) continue;
      ++decided;
      for (int corner = 1; corner <= 8; ++corner) {
        ASSERT_EQ(primitive.ClassifyPoint(box.GetCorner(corner), 0), location) << form;
      }
    }
    EXPECT_GT(decided, 200) << form;
  }
}

TEST_F(Primitives, NormalsPointOutwardUnlessTheSurfaceIsFlipped) {
  for (const char* form : everyPrimitive) {
    const Primitive& primitive = Make(form);
    int checked = 0;
    for (int i = 0; i < 300; ++i) {
      const int k = 1 + i % primitive.SurfaceCount();
      Point3d p = Anywhere();
      primitive.SurfaceAt(k).ProjectPoint(p);
      // A surface can reach beyond the face it carries, so the projected point may miss the body,
      // as on a brick's plane outside its rectangle.
      if (primitive.ClassifyPoint(p, 1e-6) != Location::Boundary) continue;
      const Vec3d out =
          (primitive.IsSurfaceFlipped(k) ? -1 : 1) * primitive.SurfaceAt(k).UnitNormal(p);
      // The step is ten times the 1e-6 allowed above, so it crosses the surface even from a point
      // slightly off it.
      ASSERT_EQ(primitive.ClassifyPoint(p - 1e-5 * out, 0), Location::Inside) << form;
      ASSERT_EQ(primitive.ClassifyPoint(p + 1e-5 * out, 0), Location::Outside) << form;
      ++checked;
    }
    EXPECT_GT(checked, 10) << form;
  }
}

TEST_F(Primitives, ATranslatedCloneIsTheSameShapeElsewhere) {
  const Vec3d shift(3, -2, 0.5);
  for (const char* form : everyPrimitive) {
    const Primitive& primitive = Make(form);
    const std::unique_ptr<Primitive> clone = primitive.Clone();
    // The original is compared only after the clone has moved, so a clone that shared its surfaces
    // would fail below.
    clone->Transform(Transformation3d(shift));
    ASSERT_EQ(clone->SurfaceCount(), primitive.SurfaceCount());
    for (int i = 0; i < 200; ++i) {
      const Point3d p = Anywhere();
      const int k = 1 + i % primitive.SurfaceCount();
      ASSERT_EQ(clone->ClassifyPoint(p + shift, 0), primitive.ClassifyPoint(p, 0)) << form;
      ASSERT_EQ(clone->ClassifyBox(Enlarged(Box3d(p + shift), 0.1)),
                primitive.ClassifyBox(Enlarged(Box3d(p), 0.1)));
      ASSERT_NEAR(clone->SurfaceAt(k).Value(p + shift), primitive.SurfaceAt(k).Value(p), 1e-9);
    }
  }
}

TEST_F(Primitives, TheFrameKeepsOrientationAndNearlyLengths) {
  for (int kind = 0; kind < 4; ++kind) {
    Surface& surface = Make(everyPrimitive[kind]).SurfaceAt(1);
    const double h = 0.02;
    const Point3d a = surface.AnyPoint();
    // The step runs at a right angle to the normal, so on a curved surface b ends up beside it and
    // has to be projected back before it can set the frame.
    Point3d b = a + h * surface.UnitNormal(a).GetNormal();
    surface.ProjectPoint(b);
    surface.SetTangentPlane(a, b);

    // Plane coordinates count in units of h: b maps close to (1, 0), and this point lies about
    // 0.01 along and 0.016 across from a.
    const Point3d c = surface.MapFromPlane({0.5, 0.8}, h);
    EXPECT_NEAR(surface.Value(c), 0, 1e-12);
    EXPECT_GT(Cross(b - a, c - a) * surface.UnitNormal(a), 0);
    EXPECT_LT(Dist(surface.MapToPlane(b, h).position, {1, 0}), 0.01) << kind;
    EXPECT_LT(Dist(surface.MapToPlane(c, h).position, {0.5, 0.8}), 0.01) << kind;
    for (int row = 0; row < 3; ++row) {
      EXPECT_LT((surface.Hessian(c)[row] - surface.Surface::Hessian(c)[row]).Length(), 1e-8);
    }
  }
}

TEST_F(Primitives, TheFarSideLiesInAnotherZone) {
  Sphere sphere({0, 0, 0}, 1);
  // The frame sits at (1, 0, 0), where the normal is the x axis. A point with x = 0.6 still faces
  // the same way and gets zone 0, while x = -0.6 and the opposite pole get -1.
  sphere.SetTangentPlane({1, 0, 0}, {0.8, 0.6, 0});
  EXPECT_EQ(sphere.MapToPlane({0.6, 0.8, 0}, 1).zone, 0);
  EXPECT_EQ(sphere.MapToPlane({-0.6, 0.8, 0}, 1).zone, -1);
  EXPECT_EQ(sphere.MapToPlane({-1, 0, 0}, 1).zone, -1);

  Cylinder cylinder({0, 0, 0}, {0, 0, 1}, 1);
  cylinder.SetTangentPlane({1, 0, 0}, {1, 0, 1});
  EXPECT_EQ(cylinder.MapToPlane({-0.6, 0.8, 0}, 1).zone, 1);
  EXPECT_EQ(cylinder.MapToPlane({-0.6, -0.8, 0}, 1).zone, 2);
}

TEST_F(Primitives, SurfacesAreTheSameOnlyAsSetsOfPoints) {
  const auto same = [](const Surface& a, const Surface& b) {
    EXPECT_EQ(a.IsSameSurface(b, 1e-6), b.IsSameSurface(a, 1e-6));
    return a.IsSameSurface(b, 1e-6);
  };
  const Plain plane({1, 0, 0}, {1, 0, 0});
  const Cylinder cylinder({0, 0, 0}, {0, 0, 1}, 1);
  const Cone cone({0, 0, 0}, {0, 0, 1}, 1, 2);
  EXPECT_EQ(same(plane, Plain({1, 5, 7}, {-2, 0, 0})), RelativeOrientation::Inverse);
  EXPECT_TRUE(same(cylinder, Cylinder({0, 0, 9}, {0, 0, -3}, 1)));
  EXPECT_TRUE(same(cylinder, Cone({0, 0, 9}, {0, 0, -3}, 1, 1)));
  // Both radii grow as 1 + z: the second cone shrinks from 4 at z = 3 to 0 at z = -1. The last
  // cone below has 1 - z, the mirror image.
  EXPECT_TRUE(same(cone, Cone({0, 0, 3}, {0, 0, -1}, 4, 0)));
  EXPECT_FALSE(same(plane, cylinder));
  EXPECT_FALSE(same(cylinder, Cylinder({0.1, 0, 900}, {0.1, 0, 901}, 1)));
  EXPECT_FALSE(same(cone, Cone({0, 0, 0}, {0, 0, -1}, 1, 2)));
}

TEST_F(Primitives, DataThatDefinesNothingIsRefused) {
  for (const char* className : {"plane", "sphere", "cylinder", "cone", "brick"}) {
    const std::unique_ptr<Primitive> primitive = CreatePrimitive(className);
    const PrimitiveData data = primitive->GetPrimitiveData();
    EXPECT_EQ(data.className, className);
    EXPECT_TRUE(primitive->SetPrimitiveData(data.coefficients));
    EXPECT_FALSE(primitive->SetPrimitiveData(std::span(data.coefficients).subspan(1)));
    // The number of coefficients is right, but zeros give no normal, axis or radius. The check
    // that follows makes sure a refusal leaves the old data in place.
    EXPECT_FALSE(primitive->SetPrimitiveData(std::vector<double>(data.coefficients.size(), 0)));
    EXPECT_EQ(primitive->GetPrimitiveData().coefficients, data.coefficients);
  }
  EXPECT_EQ(CreatePrimitive("Sphere"), nullptr);
  EXPECT_THAT(output.Text(), HasSubstr("cannot create primitive Sphere\n"));
}

TEST_F(Primitives, BrickFacesAreNumberedByAxis) {
  OrthoBrick ortho({0, 0, 0}, {1, 1, 1});
  Brick general({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  for (Brick* brick : std::array<Brick*, 2>{&ortho, &general}) {
    // The box spans x from 0.5 to 2, y from -1 to 0.8 and z from 0.2 to 0.8, so of the unit cube's
    // planes it meets just x = 1 and y = 0.
    brick->RestrictToBox({0.5, 2, -1, 0.8, 0.2, 0.8});
    std::vector<int> active;
    for (int i = 1; i <= 6; ++i) {
      if (brick->IsSurfaceActive(i)) active.push_back(i);
    }
    EXPECT_THAT(active, ElementsAre(3, 6));
    EXPECT_EQ(brick->SurfaceAt(1).UnitNormal({}), Vec3d(0, 0, -1));
  }
  // Swapping the first two edges makes the triple product -1, and the body must not turn inside
  // out.
  const Brick leftHanded({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
  EXPECT_EQ(leftHanded.ClassifyPoint({0.5, 0.5, 0.5}, 1e-6), Location::Inside);
}

TEST_F(Primitives, ProjectionReachesTheCurveOfTwoSurfaces) {
  const Sphere sphere({0, 0, 0}, 1);
  const Cone narrow({0.9, 0, 0}, {0.9, 0, 1}, 0.001, 0.002);
  // The start lies 0.014 inside the sphere, ten times the cone's radius at that height. Going
  // straight to the sphere would shift x by about 0.013, right across the cone, so both surfaces
  // must be met together.
  Point3d p(0.9012, 0.0005, 0.4);
  ProjectToEdge(sphere, narrow, p);
  EXPECT_NEAR(DistanceEstimate(sphere, p), 0, 1e-12);
  EXPECT_NEAR(DistanceEstimate(narrow, p), 0, 1e-12);
}

}  // namespace
}  // namespace kelmor
