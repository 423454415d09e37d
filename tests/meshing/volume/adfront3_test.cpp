#include "meshing/volume/adfront3.h"

#include <gmock/gmock.h>

#include "foundation/messages/simple_string.h"
#include "meshing/volume/inner_point.h"
#include "tests/support/random_geometry.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

using testing::ElementsAre;
using testing::IsSupersetOf;

/// Adds the corner of a cube as four faces; a negative size turns it into a void. The corner may be
/// a point of the front.
void AddTet(Adfront3& front, const Point3d& corner, double size, int cornerNr = 0) {
  const int a = cornerNr != 0 ? cornerNr : front.AddPoint(corner, 0);
  const int b = front.AddPoint(corner + Vec3d(size, 0, 0), 0);
  const int c = front.AddPoint(corner + Vec3d(0, size, 0), 0);
  const int d = front.AddPoint(corner + Vec3d(0, 0, size), 0);
  for (const SurfaceElement& face : {SurfaceElement(a, c, b), {a, b, d}, {b, c, d}, {a, d, c}}) {
    front.AddFace(face);
  }
}

TEST(Adfront3, KeepsItsVolumeAndReusesPointsThatLostTheirFaces) {
  Adfront3 front;
  const int unused = front.AddPoint({9, 9, 9}, 0);
  AddTet(front, {1, 2, 3}, 3);
  EXPECT_NEAR(front.EnclosedVolume(), 4.5, 1e-12);
  for (int face = 1; face <= 4; face++) front.DeleteFace(face);
  EXPECT_NEAR(front.EnclosedVolume(), 0, 1e-12);
  EXPECT_EQ(front.SelectBaseElement(), 0);

  AddTet(front, {0, 0, 0}, 1);
  EXPECT_EQ(front.PointCount(), 5);
  EXPECT_EQ(front.GetPoint(unused), Point3d(9, 9, 9));
}

TEST(Adfront3, SweepsTheFacesThatFailedLeast) {
  Adfront3 front;
  for (int i = 0; i < 20; i++) AddTet(front, {2.0 * i, 0, 0}, 1);
  front.SetStartFront();
  std::vector<int> order;
  for (int i = 0; i < 81; i++) {
    order.push_back(front.SelectBaseElement());
    front.IncrementClass(order.back());
  }
  EXPECT_THAT(std::span(order).first(4), ElementsAre(80, 1, 2, 3));
  EXPECT_THAT(std::span(order).last(3), ElementsAre(78, 79, 80));
}

TEST(Adfront3, SeparateCavitiesSeeEachOtherOnlyWhenOneIsAVoid) {
  for (const double innerSize : {0.1, -0.1}) {
    Adfront3 front;
    AddTet(front, {0, 0, 0}, 1);
    AddTet(front, innerSize < 0 ? Point3d(0.2, 0.2, 0.2) : Point3d(0.6, 0.6, 0.6), innerSize);
    front.RebuildTables();
    FrontPatch patch;
    front.GetLocals(1, 5, 5, patch);
    EXPECT_EQ(patch.faces.Size(), innerSize < 0 ? 8 : 4);

    EXPECT_FALSE(front.GetGroup(2, 3, patch));
    ASSERT_TRUE(front.GetGroup(2, 4, patch));
    EXPECT_THAT(patch.frontFaceNr, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(front.EnclosesOtherFaces(patch), innerSize < 0);

    front.CreateTrees();
    const Point3d inSmallTet(0.18, 0.18, 0.18);
    EXPECT_EQ(front.Inside(inSmallTet), innerSize > 0);
    EXPECT_EQ(front.SameSide(inSmallTet, {0.02, 0.5, 0.03}), innerSize > 0);
    EXPECT_FALSE(front.Inside({-0.1, 0.2, 0.2}));
  }
}

// Tiny cavities far apart would ask for 1e15 cells of four face sizes each.
TEST(Adfront3, TheGridFindsLargeAndLateFacesOfASparseFront) {
  Adfront3 front;
  AddTet(front, {0, 0, 0}, -0.01);
  for (int i = 1; i <= 200; i++) AddTet(front, {50.0 * i, 50.0 * i, 50.0 * i}, 0.01);
  front.RebuildTables();
  AddTet(front, {0.02, -1, -1}, 100);
  front.RebuildTables();

  FrontPatch patch;
  front.GetLocals(2, 0.03F, 0.02F, patch);
  EXPECT_EQ(patch.nNear, 4);
  EXPECT_EQ(patch.frontFaceNr[1], 2);
  EXPECT_THAT(patch.faces[1].Points(), ElementsAre(1, 2, 3));
  EXPECT_THAT(patch.frontFaceNr, IsSupersetOf({1, 3, 4, front.FaceCount()}));
  EXPECT_LE(patch.faces.Size(), 6);
}

/// The faces that `GetLocals` must find, by a look at every face.
std::vector<int> FacesWithin(const Adfront3& front, int base, double xh, double rNear) {
  const Point3d& p0 = front.GetPoint(front.GetFace(base).PNum(1));
  std::vector<int> found;
  for (const int faceNr : IndexRange(1, front.FaceRecordCount())) {
    if (!front.IsValidFace(faceNr)) continue;
    const SurfaceElement& face = front.GetFace(faceNr);
    const Point3d centroid = Center(front.GetPoint(face.PNum(1)), front.GetPoint(face.PNum(2)),
                                    front.GetPoint(face.PNum(3)));
    Point3d nearest = p0;
    nearest.SetToMax(front.GetFaceBoundingBox(faceNr).PMin());
    nearest.SetToMin(front.GetFaceBoundingBox(faceNr).PMax());
    if (Dist(centroid, p0) <= rNear || Dist(nearest, p0) <= xh) found.push_back(faceNr);
  }
  return found;
}

// Small faces make small cells, which large faces that come later span by the hundred; the grid
// must find them all the same, and those in columns that were empty when it was filled.
TEST(Adfront3, TheGridFindsWhatALookAtEveryFaceFinds) {
  Adfront3 front;
  RandomGeometry random(3);
  AddTet(front, {0, 0, 0}, -0.01);  // A void, so that all faces are of one component.
  for (int i = 0; i < 200; i++) AddTet(front, random.Point(0, 0.2) + Vec3d(0.4, 0.4, 0), 0.01);
  for (int i = 0; i < 10; i++) AddTet(front, random.Point(0, 0.2) + Vec3d(0, 0, 1), -0.01);
  front.RebuildTables();
  // Late faces belong to the component of the point that they start from.
  const auto addLateTet = [&](double size) {
    const int corner = random.Integer(1, 4 * 211);
    AddTet(front, front.GetPoint(corner), size, corner);
  };
  for (int i = 0; i < 20; i++) addLateTet(random.Real(-0.5, 0.5));
  for (int i = 0; i < 30; i++) addLateTet(0.003);

  FrontPatch patch;
  for (int base = 1; base <= front.FaceRecordCount(); base += 37) {
    for (const double xh : {0.05, 0.3}) {
      front.GetLocals(base, float(xh), float(xh / 2), patch);
      std::vector<int> got(patch.frontFaceNr.begin(), patch.frontFaceNr.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, FacesWithin(front, base, float(xh), float(xh / 2))) << base << ' ' << xh;
    }
  }
}

TEST(InnerPoint, IsTheDeepestPointOfACavityThatIsNotFlat) {
  const Array<SurfaceElement> faces = {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {1, 4, 3}};
  Array<Point3d> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double inradius = 1 / (3 + std::sqrt(3));
  EXPECT_LT(Dist(ComputeInnerPoint(points, faces).value(), {inradius, inradius, inradius}), 1e-12);

  EXPECT_FALSE(ComputeInnerPoint(points, {faces[1], faces[2], faces[3]}));
  points[4].z = 0.002;
  EXPECT_FALSE(ComputeInnerPoint(points, faces));
}

// A star of many faces is searched from a subset of them; the point must be the one that the
// search of every four gives. Regular stars have several deepest points, lumpy ones a single one,
// and one flattened to a thousandth of its width has none deep enough.
TEST(InnerPoint, OfAStarOfManyFacesIsTheOneThatEveryFourGive) {
  RandomGeometry random(7);
  const struct {
    double lumps, height;
  } stars[] = {{0, 1}, {0.05, 1}, {0.2, 1}, {0.45, 1}, {0.9, 1}, {0.05, 0.0004}};
  for (const auto [lumps, height] : stars) {
    Mesh ball = BallSurface(3);
    for (Point3d& p : ball.points) {
      p = Point3d((1 + random.Real(-lumps, lumps)) * Vec3d(p));
      p.z *= height;
    }
    Array<SurfaceElement> faces;
    for (const SurfaceElement& face : ball.surfaceElements) faces.Append(face);
    ASSERT_GT(faces.Size(), 40);
    const std::optional<Point3d> whole = ComputeInnerPoint(ball.points, faces, faces.Size());
    const std::optional<Point3d> fromSubset = ComputeInnerPoint(ball.points, faces, 4);
    SCOPED_TRACE(Join(faces.Size(), " faces, lumps ", lumps, ", height ", height));
    ASSERT_EQ(whole.has_value(), height == 1);
    ASSERT_EQ(fromSubset.has_value(), height == 1);
    if (!whole) continue;
    EXPECT_EQ(whole->x, fromSubset->x);
    EXPECT_EQ(whole->y, fromSubset->y);
    EXPECT_EQ(whole->z, fromSubset->z);
  }
}

}  // namespace
}  // namespace kelmor
