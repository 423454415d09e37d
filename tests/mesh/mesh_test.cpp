/*
 * Checks the bookkeeping of a mesh: point types, renumbering, vertex counts, boxes, identified
 * point pairs, point location and locking. The tests build a small mesh by hand or from a ready
 * shape, change it and compare every table that refers to points, whose numbers start at 1. The
 * last two tests cover shared use: changes that move storage wait for the mutex of the mesh, and a
 * mesh slot hands out shared ownership.
 */
#include "mesh/mesh.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <future>

#include "foundation/messages/sync_lock.h"
#include "mesh/mesh_slot.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/random_geometry.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

using testing::ElementsAre;

// A middle of 0 means that the segment has no middle point.
Segment SegmentOf(int p1, int p2, int middle = 0) {
  Segment segment;
  segment.p1 = p1;
  segment.p2 = p2;
  segment.middle = middle;
  return segment;
}

/// Point i lies at x = i.
Mesh PointsInARow(int count) {
  Mesh mesh;
  for (int i = 1; i <= count; ++i) mesh.AddPoint(Point3d(i, 0, 0));
  return mesh;
}

TEST(Mesh, RecordsMayComeBeforeTheirPointsAndOnlyLowerTheirTypes) {
  Mesh mesh = PointsInARow(2);
  mesh.AddSegment(SegmentOf(3, 4));
  mesh.AddSurfaceElement({2, 3, 5});
  for (int i = 0; i < 4; ++i) mesh.AddPoint({});
  using enum PointType;
  // Point 3 is on the segment and on the triangle. The triangle is added later but leaves it at
  // Edge, and adding the points themselves resets nothing.
  EXPECT_THAT(mesh.pointTypes, ElementsAre(Inner, Surface, Edge, Edge, Surface, Inner));
}

TEST(Mesh, CompressRenumbersEverythingThatNamesAPoint) {
  Mesh mesh = PointsInARow(9);
  for (const SurfaceElement& element :
       {SurfaceElement(1, 2, 3), {2, 4, 5}, {2, 5, 6}, SurfaceElement(1, 3, 7)}) {
    mesh.AddSurfaceElement(element);
  }
  // With elements 1 and 4 gone, nothing uses points 1, 3 and 7 except an identification and a
  // parent pair, which do not keep a point alive.
  mesh.surfaceElements[1].Delete();
  mesh.surfaceElements[4].Delete();
  mesh.AddSegment(SegmentOf(2, 4, 8));
  mesh.AddLockedPoint(9);
  mesh.AddIdentification(6, 4, 2);
  mesh.AddIdentification(3, 5, 1);
  mesh.SetNP(9);
  mesh.parentPairs[5] = {1, 2};
  mesh.parentPairs[8] = {2, 4};
  mesh.UpdateNumVertices();
  const int stamp = mesh.timeStamp;

  mesh.Compress();

  std::vector<double> survivors;
  for (const Point3d& p : mesh.points) survivors.push_back(p.x);
  // Old points 2, 4, 5, 6, 8 and 9 become 1 to 6. Point 8 survives as the middle of a segment, and
  // point 9 because it is locked.
  EXPECT_THAT(survivors, ElementsAre(2, 4, 5, 6, 8, 9));
  ASSERT_EQ(mesh.surfaceElements.Size(), 2);
  // This was element 2, 5, 6: the last remaining element fills the gap at the front, so the order
  // of elements is not kept.
  EXPECT_THAT(mesh.surfaceElements[1].Points(), ElementsAre(1, 3, 4));
  EXPECT_EQ(mesh.segments[1].middle, 5);
  EXPECT_THAT(mesh.lockedPoints, ElementsAre(6));
  // The pair 6, 4 is renumbered to 4, 2, while the pair 3, 5 vanishes with point 3.
  EXPECT_THAT(mesh.GetIdentificationPairs(0), ElementsAre(IndexPair(4, 2)));
  // Old point 5 is now 3. Its parent 1 is gone, so the whole pair is emptied, whereas the parents
  // 2 and 4 of old point 8 become 1 and 2.
  EXPECT_EQ(mesh.parentPairs[3], IndexPair());
  EXPECT_EQ(mesh.parentPairs[5], IndexPair(1, 2));
  EXPECT_EQ(mesh.GetNumVertices(), 4);
  EXPECT_GT(mesh.timeStamp, stamp);
}

TEST(Mesh, TheVertexCountFollowsThePoints) {
  Mesh mesh = BoxVolumeMesh(1, ElementType::Tet10);
  // Until the count is updated, all 27 points pass for vertices: 8 corners and 19 edge middles.
  EXPECT_EQ(mesh.GetNumVertices(), 27);
  mesh.UpdateNumVertices();
  EXPECT_EQ(mesh.GetNumVertices(), 8);

  mesh.AddIdentification(1, 20, 1);
  // Cutting at 8 removes the edge middles, so the pair with point 20 and the middles of the
  // segments must go too.
  mesh.SetNP(8);
  EXPECT_TRUE(mesh.GetIdentificationPairs(0).Empty());
  EXPECT_EQ(mesh.segments[1].middle, 0);
  mesh.AddPoint({});
  EXPECT_EQ(mesh.GetNumVertices(), 9);
}

TEST(Mesh, DeletingTheVolumeLeavesTheSurface) {
  Mesh mesh = BoxVolumeMesh(2);
  mesh.DeleteVolumeElements();
  // Of the 27 grid points, the one in the middle of the box belongs to no surface element.
  EXPECT_EQ(mesh.points.Size(), 26);
  EXPECT_THAT(mesh, IsClosedSurfaceMesh());
}

TEST(Mesh, ClearKeepsTheSizes) {
  Mesh mesh = BoxVolumeMesh(1);
  mesh.SetGlobalH(0.5);
  mesh.SetLocalH({0, 0, 0}, {1, 1, 1}, 0.5);
  mesh.RestrictLocalH({0, 0, 0}, 0.01);
  mesh.AddIdentification(1, 2, 1);
  // The tables are built so that Clear has boundary edges to forget.
  mesh.BuildSurfaceTables();
  mesh.Clear();
  EXPECT_TRUE(mesh.points.Empty() && mesh.volumeElements.Empty() && mesh.faceDescriptors.Empty());
  EXPECT_EQ(mesh.GetIdentification(1, 2), 0);
  EXPECT_FALSE(mesh.IsBoundaryEdge(1, 2));
  EXPECT_EQ(mesh.GetH({0, 0, 0}), 0.01);
  EXPECT_EQ(mesh.globalH, 0.5);
}

TEST(Mesh, BoxesOfSelections) {
  Mesh mesh = BoxSurface(1, {1, 2, 3});
  // This point belongs to no face, so it widens the box of the mesh but not that of all faces.
  mesh.AddPoint({9, 9, 9});
  EXPECT_EQ(mesh.GetBox().PMax(), Point3d(9, 9, 9));
  EXPECT_EQ(mesh.GetBox(Mesh::allFaces).PMax(), Point3d(1, 2, 3));
  EXPECT_EQ(mesh.GetBox(1).PMax(), Point3d(0, 2, 3));
  EXPECT_EQ(mesh.GetBox(77).Diameter(), 0);
}

TEST(Mesh, IdentifiedPairsAreOrderedAndComeOutByTheirSums) {
  Mesh mesh = PointsInARow(120);
  mesh.AddIdentification(9, 4, 1);
  mesh.AddIdentification(110, 3, 1);
  mesh.AddIdentification(100, 2, 1);
  mesh.AddIdentification(1, 7, 1);
  // The second number replaces the first, so this pair is missing from the list for number 1.
  mesh.AddIdentification(1, 7, 2);
  EXPECT_EQ(mesh.GetIdentification(4, 9), 0);
  EXPECT_EQ(mesh.GetIdentificationSym(4, 9), 1);
  // The sums are 102, 13 and 113. The order is that of their remainders modulo 100, which are 2,
  // 13 and 13, with the tie in order of insertion.
  EXPECT_THAT(mesh.GetIdentificationPairs(1),
              ElementsAre(IndexPair(100, 2), IndexPair(9, 4), IndexPair(110, 3)));
  EXPECT_EQ(mesh.GetIdentificationMap(2)[1], 7);
  EXPECT_EQ(mesh.GetIdentificationMap(2)[9], 0);
}

TEST(Mesh, LocalCoordinatesLeadBackToThePoint) {
  RandomGeometry random;
  for (const ElementType type : {ElementType::Tet, ElementType::Prism, ElementType::Tet10}) {
    Mesh mesh = BoxVolumeMesh(3, type);
    for (int i = 0; i < 40; ++i) {
      // The first 10 points are searched without the tree and the other 30 with it, and both ways
      // must satisfy the same checks.
      if (i == 10) mesh.BuildElementSearchTree();
      const Point3d p = random.Point(0, 1);
      const std::optional<PointLocation> found = mesh.GetElementOfPoint(p);
      ASSERT_TRUE(found);
      // These elements are all affine, with nodes 2 to 4 on the local axes.
      const Element& element = mesh.volumeElements[found->element];
      const Point3d origin = mesh.points[element.PNum(1)];
      Point3d image = origin;
      for (int k = 1; k <= 3; ++k) {
        image += found->local.X(k) * (mesh.points[element.PNum(k + 1)] - origin);
      }
      EXPECT_LT(Dist(image, p), 1e-12);
    }
    EXPECT_FALSE(mesh.GetElementOfPoint({1.1, 0.5, 0.5}));
  }
  // Without volume elements, the surface elements are searched.
  EXPECT_EQ(SquareMesh(1).GetElementOfPoint({0.2, 0.7, 0})->element, 2);
}

TEST(Mesh, WhatMovesStorageWaitsForAReader) {
  const std::function<void(Mesh&)> changes[] = {
      [](Mesh& m) { m.AddPoint({}); }, [](Mesh& m) { m.Compress(); }, [](Mesh& m) { m.Clear(); },
      [](Mesh& m) {
        m.SetLocalH({0, 0, 0}, {1, 1, 1}, 0.5);
      }};
  for (const auto& change : changes) {
    Mesh mesh = BoxVolumeMesh(1);
    SyncLock reader(mesh.mutex);
    // The mesh goes in by std::ref, since std::async would otherwise work on a copy that nobody
    // has locked.
    const std::future<void> done = std::async(std::launch::async, change, std::ref(mesh));
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    // The future is destroyed before the lock, and its destructor waits for the task. Without this
    // call the two would wait for each other forever.
    reader.Unlock();
  }
}

TEST(MeshSlot, AReaderKeepsAReplacedMeshAlive) {
  MeshSlot slot;
  slot.ReplaceByEmpty()->AddPoint({});
  const std::shared_ptr<Mesh> held = slot.Get();
  // The slot gives up its share here, but the mesh lives on through held.
  slot.Replace(nullptr);
  EXPECT_EQ(slot.Get(), nullptr);
  EXPECT_EQ(held->points.Size(), 1);
}

}  // namespace
}  // namespace kelmor
