#include <utility>

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "foundation/messages/sync_lock.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"
#include "mesh/quality.h"
#include "meshing/optimize/volume_optimizer.h"
#include "meshing/volume/delaunay_insertion.h"
#include "meshing/volume/delaunay_trimming.h"
#include "meshing/volume/meshing3.h"

namespace kelmor {
namespace {

constexpr int recoveryPasses = 2;

/// The points of the front's faces, and the mesh points from `firstInnerPoint` on.
BitArray PointsToInsert(const Mesh& mesh, const Adfront3& front, int firstInnerPoint) {
  BitArray chosen(mesh.points.Size());
  for (const int face : IndexRange(1, front.FaceCount())) {
    for (const int point : front.GetFace(face).Points()) chosen.Set(front.GetGlobalNr(point));
  }
  for (const int point : IndexRange(firstInnerPoint, mesh.points.Size())) chosen.Set(point);
  return chosen;
}

void AddTets(const Array<DelaunayTet>& tets, int domain, Mesh& mesh) {
  {
    // Room for the front's elements too, or the first of them would double the storage.
    const SyncLock lock(mesh.mutex);
    mesh.volumeElements.Reserve(mesh.volumeElements.Size() + tets.Size() + tets.Size() / 8);
  }
  for (const DelaunayTet& tet : tets) {
    Element element(tet.pnum[0], tet.pnum[1], tet.pnum[2], tet.pnum[3]);
    element.index = domain;
    mesh.AddVolumeElement(element);
  }
}

/// A mesh of the whole start tetrahedron as one domain, with the boundary as a sheet inside it.
/// Its open elements are therefore the boundary faces that the tetrahedra lack.
Mesh MeshWithBoundarySheet(const DelaunayTets& fill, const Array<SurfaceElement>& boundary) {
  Mesh mesh;
  for (const Point3d& point : fill.points) mesh.AddLockedPoint(mesh.AddPoint(point));
  AddTets(fill.tets, 1, mesh);

  const auto addFace = [&mesh](SurfaceElement face) {
    face.index = 1;
    mesh.AddSurfaceElement(face);
  };
  for (SurfaceElement face : boundary) {
    addFace(face);
    std::swap(face.PNum(1), face.PNum(2));
    addFace(face);
  }
  const std::array<int, 4>& start = fill.startTet.pnum;
  for (const auto& [a, b, c] : tetFaces) addFace({start[a - 1], start[c - 1], start[b - 1]});
  mesh.AddFaceDescriptor({1, 1, 0, 0});
  return mesh;
}

void SwapTowardsBoundary(DelaunayTets& fill, const Array<SurfaceElement>& boundary) {
  Mesh mesh = MeshWithBoundarySheet(fill, boundary);
  fill.tets.DeleteAll();
  MeshQuality3d(mesh);
  for (int pass = 0; pass < recoveryPasses && !StopRequested(); ++pass) {
    mesh.FindOpenElements();
    PrintMessage(5, "Num open: ", mesh.openElements.Size());
    if (mesh.openElements.Empty()) break;
    mesh.BuildSurfaceTables();
    mesh.FreePointsNearOpenElements(1);
    VolumeOptimizer(mesh).SwapImprove(VolumeGoal::RecoverFaces);
  }
  MeshQuality3d(mesh);

  // All points are locked, so compressing has not renumbered them.
  fill.tets.Reserve(mesh.volumeElements.Size());
  for (const Element& tet : mesh.volumeElements) {
    fill.tets.Append({{tet.PNum(1), tet.PNum(2), tet.PNum(3), tet.PNum(4)}});
  }
}

}  // namespace

void Meshing3::Delaunay(Mesh& mesh, const MeshingParameters& parameters) {
  PrintMessage(1, "Delaunay meshing");
  PrintMessage(3, "number of points: ", mesh.points.Size());
  if (mesh.openElements.Empty()) return;
  const StatusScope status("Delaunay meshing");

  const int firstInnerPoint = mesh.points.Size() + 1;
  if (parameters.blockfill) {
    BlockFill(mesh, parameters);
    PrintMessage(3, "number of points: ", mesh.points.Size());
  }

  DelaunayTets fill = InsertDelaunayPoints(
      mesh.points, PointsToInsert(mesh, adfront, firstInnerPoint), mesh.GetBox());
  if (!StopRequested()) SwapTowardsBoundary(fill, mesh.openElements);
  TrimToBoundary(fill, mesh.openElements, adfront);
  const int domain = mesh.openElements[1].index;
  AddTets(fill.tets, domain, mesh);
  PrintMessage(5, "outer removed");

  mesh.FindOpenElements(domain);
  mesh.Compress();
}

}  // namespace kelmor
