// What the views of the mesh compute without OpenGL.

#include <gmock/gmock.h>

#include "interface/views/drawing/color_map.h"
#include "interface/views/mesh/mesh_doctor.h"
#include "interface/views/mesh/mesh_selection.h"
#include "interface/views/mesh/volume_hull.h"
#include "tests/support/captured_output.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

using testing::ElementsAre;

/// Six points on the x axis with a segment between neighbours, and the triangle (3, 4, 7) on the
/// middle one. Segment i has edge number 10 + i.
Mesh ChainWithTriangle() {
  // Only the side 3-4 of the triangle is also a segment; 4-7 and 7-3 are not. The mesh has a
  // single face descriptor, so the triangle's face number is 1.
  Mesh mesh;
  for (int i = 1; i <= 6; ++i) mesh.AddPoint({1.0 * i, 0, 0});
  mesh.AddPoint({3.5, 1, 0});
  for (int i = 1; i <= 5; ++i) {
    Segment segment;
    segment.p1 = i;
    segment.p2 = i + 1;
    segment.edgenr = 10 + i;
    mesh.AddSegment(segment);
  }
  SurfaceElement triangle(3, 4, 7);
  triangle.index = mesh.AddFaceDescriptor({1, 1, 0, 0});
  mesh.AddSurfaceElement(triangle);
  return mesh;
}

std::vector<int> EdgeNumbers(const Mesh& mesh) {
  std::vector<int> numbers;
  for (const Segment& segment : mesh.segments) numbers.push_back(segment.edgenr);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

TEST(MeshDoctor, DeletesTheSegmentsWithinTheMarkDistance) {
  const CapturedOutput console;
  // A segment goes when both its ends lie within the distance. With side 3-4 selected, points 1 to
  // 6 are at 3, 2, 1, 1, 2, 3, so distance 1 deletes segment 13 alone: 12 stays because point 2 is
  // at 2.
  const std::pair<int, std::vector<int>> distancesAndSurvivors[] = {
      {0, {11, 12, 13, 14, 15}}, {1, {11, 12, 14, 15}}, {2, {11, 15}}, {999, {}}};
  for (const auto& [distance, survivors] : distancesAndSurvivors) {
    Mesh mesh = ChainWithTriangle();
    MeshDoctor doctor;
    doctor.SelectElement(mesh, 1);
    doctor.SetMarkDistance(distance);
    doctor.DeleteMarkedSegments(mesh);
    EXPECT_EQ(EdgeNumbers(mesh), survivors) << distance;
  }
}

TEST(MeshDoctor, MeasuresFromTheSelectedSideInTheMeshAsItIsNow) {
  const CapturedOutput console;
  constexpr int far = MeshDoctor::unreachable;
  Mesh mesh = ChainWithTriangle();
  MeshDoctor doctor;
  doctor.SelectElement(mesh, 1);
  EXPECT_THAT(doctor.ComputeDistances(mesh), ElementsAre(3, 2, 1, 1, 2, 3, far));
  // Segment 4 joins points 4 and 5, so points 5 and 6 are now cut off. The selection is not
  // renewed; the distances follow the mesh as it is at the call.
  mesh.segments[4].Delete();
  EXPECT_THAT(doctor.ComputeDistances(mesh), ElementsAre(3, 2, 1, 1, far, far, far));

  doctor.SelectElement(mesh, 1);
  EXPECT_THAT(doctor.ComputeDistances(mesh), testing::Each(far)) << "4 to 7 is no segment";
  // The selected point 7 does not exist in this mesh of four points, and the result has one entry
  // for each point of the mesh passed in.
  EXPECT_THAT(doctor.ComputeDistances(TetSurface()), ElementsAre(far, far, far, far));
  doctor.SelectElement(mesh, 0);
  EXPECT_EQ(doctor.SelectedPoint(), 7);
  EXPECT_EQ(console.Text(), "selpts = 4, 3\nselpts = 7, 4\n");
}

TEST(MeshSelection, StepsRoundTheElementAndFindsTheEdgeBetweenTwoCorners) {
  const CapturedOutput console;
  const Mesh mesh = ChainWithTriangle();
  MeshSelection selection;
  // Each pick of the same element moves on by one corner: 4, 7, 3 and round to 4. The edge belongs
  // to the segment between the corner just left and the new one, so 13 appears only on the step
  // from 3 to 4.
  for (const auto& [point, edge] : {std::pair{4, -1}, {7, -1}, {3, -1}, {4, 13}, {7, -1}}) {
    selection.Pick(mesh, 1);
    EXPECT_EQ(selection.point, point);
    EXPECT_EQ(selection.edge, edge);
    EXPECT_EQ(selection.face, 1);
  }
  selection.Pick(mesh, 0);
  EXPECT_THAT((std::array{selection.face, selection.element, selection.point}), testing::Each(-1));
}

TEST(MeshSelection, ForgetsNumbersThatHaveComeToMeanSomethingElse) {
  const CapturedOutput console;
  Mesh mesh = ChainWithTriangle();
  MeshSelection selection;
  selection.Pick(mesh, 1);

  mesh.segments[1].Delete();
  mesh.Compress();
  selection.DropStale(mesh);
  EXPECT_THAT((std::array{selection.face, selection.element, selection.point}),
              ElementsAre(1, -1, -1));

  // A mesh built in the same way is still another mesh, so the face number that outlived the
  // change above goes too.
  selection.DropStale(ChainWithTriangle());
  EXPECT_EQ(selection.face, -1);
}

/// By the divergence theorem: right only for a closed surface whose normals point outwards.
double EnclosedVolume(const Mesh& mesh, const std::vector<HullFace>& faces) {
  // Sums signed tetrahedra from the point (-1, -2, -3), which lies in no plane of the unit cube's
  // sides. Seen from the corner at the origin, three sides would add 0 and a face missing there
  // would go unnoticed.
  double volume = 0;
  for (const HullFace& face : faces) {
    const auto at = [&](int corner) {
      return mesh.points[face.PNum(corner)] - Point3d(-1, -2, -3);
    };
    for (int i = 3; i <= face.np; ++i) volume += Determinant(at(1), at(i - 1), at(i)) / 6;
  }
  return volume;
}

TEST(VisibleFaces, EncloseTheElementsThatPassTheFilter) {
  for (const ElementType type : {ElementType::Tet, ElementType::Prism, ElementType::Pyramid}) {
    const Mesh mesh = BoxVolumeMesh(2, type);
    EXPECT_NEAR(EnclosedVolume(mesh, VisibleFaces(mesh, {type, 0, {}})), 1, 1e-12);
    const Plane belowTheMiddle = {{0, 0, 1}, -0.49};
    EXPECT_NEAR(EnclosedVolume(mesh, VisibleFaces(mesh, {type, 1, belowTheMiddle})), 0.5, 1e-12);
    EXPECT_TRUE(VisibleFaces(mesh, {type, 2, {}}).empty());
  }
  const Mesh tets = BoxVolumeMesh(2);
  // A face between two elements that are both shown is left out, so only the boundary remains.
  EXPECT_EQ(VisibleFaces(tets, {}).size(), tets.surfaceElements.size());
}

TEST(ColorMap, RunsFromBlueToRedAndClamps) {
  const auto color = [](double value, ValueRange range, bool inverted = false) {
    return RampColor(RampPosition(value, range, inverted));
  };
  // The position is (value - min) / (max - min), clamped: 4 gives 2 / 8 = 0.25, which is cyan, or
  // 0.75 and yellow when inverted; 9 gives 0.875, halfway from yellow to red.
  EXPECT_EQ(color(-5, {2, 10}), colors::blue);
  EXPECT_EQ(color(4, {2, 10}), colors::cyan);
  EXPECT_EQ(color(9, {2, 10}), (Color{1, 0.5, 0}));
  EXPECT_EQ(color(99, {2, 10}), colors::red);
  EXPECT_EQ(color(4, {2, 10}, true), colors::yellow);
  // A range without width must not lead to a division by zero: its own value takes the low end, a
  // greater one the high end.
  EXPECT_EQ(color(3, {3, 3}), colors::blue);
  EXPECT_EQ(color(4, {3, 3}), colors::red);
}

}  // namespace
}  // namespace kelmor
