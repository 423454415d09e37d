/*
 * Meshes polygons on the unit circle, as flat discs or as the rim of a hemisphere, and checks the
 * elements, the refusals and the pausing for display. AddCircle puts the corners into the mesh and
 * hands the closed front to a mesher, after which MeshSurface fills it. Several runs may share one
 * mesh, so what an earlier run left behind can matter to the next. The parameters and job flags
 * are globals, which the fixture resets after each test.
 */
#include "meshing/surface/meshing2.h"

#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <numbers>
#include <thread>

#include "foundation/messages/job_status.h"
#include "mesh/meshing_parameters.h"
#include "meshing/surface/published_front.h"
#include "meshing/surface/surface_index.h"
#include "tests/support/captured_output.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

constexpr Box3d domain(-2, 2, -2, 2, -2, 2);

/// Gives the mesher a regular polygon on the unit circle of the plane z = 0.
void AddCircle(Meshing2& mesher, Mesh& mesh, int corners) {
  const int before = mesh.points.Size();
  for (int i = 0; i < corners; ++i) {
    const double angle = 2 * std::numbers::pi * i / corners;
    mesh.AddPoint({std::cos(angle), std::sin(angle), 0});
  }
  const auto frontPoint = [&](int i) {
    // The offset lets a second polygon go into the same mesh, and the remainder closes the ring:
    // with 8 corners, i = 8 gives the first corner again.
    const int point = before + i % corners + 1;
    return mesher.AddPoint(mesh.points[point], point);
  };
  for (int i = 0; i < corners; ++i)
    mesher.addboundaryelement(frontPoint(i), frontPoint(i + 1), 1, 1);
}

/// The upper half of the unit sphere, seen from the base line's tangent plane.
class HemisphereMesher : public Meshing2 {
public:
  HemisphereMesher() : Meshing2(domain) {}

  static constexpr int newPointInfo = 42;

private:
  void DefinePlaneTransformation(const Point3d& p1, const Point3d& p2, int, int) override {
    // On the unit sphere a point is its own normal, so p1 must have length 1. The rim runs
    // counter-clockwise, so ey points up into the hemisphere and ex runs along the base line.
    normal = Vec3d(p1);
    ey = Cross(normal, p2 - p1).Normalized();
    ex = Cross(ey, normal);
  }
  PlanePoint TransformToPlane(const Point3d& p, const GeomInfoList&, double h) override {
    // Projecting along the normal would lay the far side of the sphere over the near one, so
    // points 60 degrees or more from p1 (cosine at most 0.5) get zone -1.
    return {{Vec3d(p) * ex / h, Vec3d(p) * ey / h}, Vec3d(p) * normal > 0.5 ? 0 : -1};
  }
  std::optional<Point3d> TransformFromPlane(const Point2d& p, double h) override {
    // Scaling back to length 1 puts the point on the sphere but shortens its offset: 0.25 in the
    // tangent plane becomes about 0.243.
    return Point3d((normal + h * (p.x * ex + p.y * ey)).Normalized());
  }
  std::optional<int> ComputePointGeomInfo(const Point3d&) override { return newPointInfo; }
  double Area() const override { return 2 * std::numbers::pi; }

  // Set for each base line by DefinePlaneTransformation, which must run before either transform
  // reads them.
  Vec3d normal, ex, ey;
};

class SurfaceMesher : public testing::Test {
protected:
  // A destructor also runs when an ASSERT leaves the test early, so no setting leaks into the next
  // test.
  ~SurfaceMesher() override {
    meshingParameters = {};
    debugParameters = {};
    multithread.terminate = multithread.pause = multithread.testmode = multithread.drawing = 0;
  }

  CapturedOutput output;
  Mesh mesh;
};

TEST_F(SurfaceMesher, CoversACurvedFaceThroughItsAdapter) {
  HemisphereMesher mesher;
  AddCircle(mesher, mesh, 24);
  ASSERT_TRUE(mesher.MeshSurface(mesh, 0.25, 3));

  // From V - E + T = 1 and 3 T = 2 E - 24 follows T = 2 V - 24 - 2.
  EXPECT_EQ(mesh.surfaceElements.Size(), 2 * mesh.points.Size() - 24 - 2) << "a disc, by Euler";
  EXPECT_NEAR(SurfaceIndex(mesh).Area(), 2 * std::numbers::pi, 0.1);
  EXPECT_NEAR(multithread.percent, 100, 3);
  for (const SurfaceElement& element : mesh.surfaceElements) {
    const auto corner = [&](int i) { return Vec3d(mesh.points[element.PNum(i)]); };
    // A positive determinant means that the corners run counter-clockwise seen from outside the
    // sphere.
    EXPECT_GT(Determinant(corner(1), corner(2), corner(3)), 0);
    EXPECT_EQ(element.index, 3);
    EXPECT_EQ(element.GeomInfo(1), element.PNum(1) > 24 ? HemisphereMesher::newPointInfo : 1);
  }
}

TEST_F(SurfaceMesher, GivesUpRatherThanCoverItsFaceTwice) {
  const auto meshDisc = [&](int face) {
    Meshing2 mesher(domain);
    // Every disc brings its own 8 points, so a repeated disc lies on the first one without sharing
    // any point with it.
    AddCircle(mesher, mesh, 8);
    return mesher.MeshSurface(mesh, 0.7, face);
  };
  ASSERT_TRUE(meshDisc(1));
  const int once = mesh.surfaceElements.Size();
  EXPECT_FALSE(meshDisc(1));
  EXPECT_EQ(mesh.surfaceElements.Size(), once);
  EXPECT_THAT(output.Text(), HasSubstr("give up with qualclass"));
  EXPECT_THAT(output.Text(), testing::Not(HasSubstr("ERROR")));

  EXPECT_TRUE(meshDisc(2)) << "another face is no obstacle";
  // With the check off the same disc is accepted, which shows that the overlap alone stopped it
  // before.
  meshingParameters.checkoverlap = false;
  EXPECT_TRUE(meshDisc(1));
}

TEST_F(SurfaceMesher, DoesNotBuildAcrossTheChartBoundary) {
  struct FencedMesher : Meshing2 {
    using Meshing2::Meshing2;
    void GetChartBoundary(ChartBoundary& boundary, double) override {
      // A fence just above the base line and far wider than it, so any element built on that line
      // has to cross it.
      boundary = {{{-9, 0.01}, {9, 0.01}}, {{}, {}}, {{1, 2}}};
    }
  };
  // The fenced run must come first: it leaves the shared mesh without elements, whereas the other
  // one fills it.
  for (const bool check : {true, false}) {
    meshingParameters.checkchartboundary = check;
    FencedMesher mesher(domain);
    AddCircle(mesher, mesh, 8);
    EXPECT_EQ(mesher.MeshSurface(mesh, 0.7, 1), !check);
    EXPECT_EQ(mesh.surfaceElements.Empty(), check);
  }
}

TEST_F(SurfaceMesher, NeverWaitsOnTheWindowsOwnThread) {
  debugParameters.haltsuccess = debugParameters.haltnosuccess = true;
  Meshing2 mesher(domain);
  AddCircle(mesher, mesh, 8);
  // No WorkerScope here: a halt on this thread would hang the test, since nobody is left to resume
  // it.
  EXPECT_TRUE(mesher.MeshSurface(mesh, 0.7, 1));
}

TEST_F(SurfaceMesher, PausesAWorkerToShowItsStepUntilItIsStopped) {
  debugParameters.haltsuccess = true;
  multithread.task = "before";
  Meshing2 mesher(domain);
  AddCircle(mesher, mesh, 12);
  std::future<bool> closed = std::async(std::launch::async, [&] {
    const WorkerScope worker;
    return mesher.MeshSurface(mesh, 0.5, 1);
  });
  while (!multithread.pause) std::this_thread::yield();
  EXPECT_EQ(closed.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);

  const LocalFrontPicture picture = surfaceMeshingFront.Get();
  EXPECT_EQ(picture.points.Size(), picture.planePoints.Size());
  EXPECT_GT(picture.lines.Size(), picture.oldLineCount);
  // The larger end is within range, so the smaller one cannot exceed it either.
  for (const IndexPair& line : picture.lines) EXPECT_LE(line.Sorted().i2, picture.points.Size());

  // This must come before get, which would otherwise wait forever for the paused worker.
  multithread.terminate = 1;
  EXPECT_FALSE(closed.get());
  EXPECT_EQ(multithread.task.Get(), "before");
}

}  // namespace
}  // namespace kelmor
