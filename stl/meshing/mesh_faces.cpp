/*
 * Fills each face that has open segments by running a surface mesher from those segments. The open
 * segments are found afresh and grouped by face; then each face gets its own mesher, fed first
 * with its front points and boundary and then run. All the faces share one surface index, one
 * start time and the total area. Points where the surface spirals are given a list of the
 * triangles around them along with their position.
 */
#include "stl/meshing/mesh_faces.h"

#include <tuple>

#include "foundation/geometry/length_scale.h"
#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/timer.h"
#include "foundation/search/point_grid.h"
#include "mesh/meshing_parameters.h"
#include "meshing/surface/surface_index.h"

namespace kelmor {
namespace {

/// A spiral point lies on more charts than the segments at it tell, so it needs its whole fan as
/// geometry infos.
class SpiralPoints {
public:
  explicit SpiralPoints(const STLGeometry& stl)
      : geometry(stl),
        tolerance(samePoint * LengthScale(stl.boundingbox.Diameter())),
        grid(cellsPerTolerance * tolerance) {
    int count = 0;
    for (const int point : geometry.points.Indices()) {
      if (!geometry.edges.IsSpiralPoint(point)) continue;
      grid.Insert(geometry.points[point], point);
      ++count;
    }
    PrintMessage(7, "NO spiralpoints = ", count);
  }

  /// Empty unless `p` is a spiral point. A fan too large for the list is thinned evenly.
  GeomInfoList TrianglesAt(const Point3d& p) const {
    GeomInfoList infos;
    // Found by position, because mesh points are numbered differently from geometry points; 0
    // means no spiral point is that near.
    const int point = grid.FindLast(p, tolerance);
    if (point == 0) return infos;
    Array<int> fan;
    for (const int trig : geometry.trigsperpoint[point]) fan.Append(trig);
    // Thinning skips by position in the list, so the triangles must first be in order around the
    // point, or the ones kept could bunch on one side.
    if (fan.Size() > mostInfos) geometry.GetSortedTrianglesAroundPoint(point, fan[1], fan);
    // Rounds up, so the list never exceeds mostInfos. If that were 9, a fan of 20 would give
    // stride 3 and keep 7 triangles: 1, 4, 7 and so on to 19. A fan of up to 9 is kept whole.
    const int stride = (fan.Size() + mostInfos - 1) / mostInfos;
    for (int i = 1; i <= fan.Size(); i += stride) std::ignore = infos.AddGeomInfo(fan[i]);
    return infos;
  }

private:
  static constexpr double samePoint = 1e-10;
  static constexpr double cellsPerTolerance = 100;
  // Leaves room for the infos that the front lines bring.
  static constexpr int mostInfos = GeomInfoList::capacity * 3 / 4;

  const STLGeometry& geometry;
  const double tolerance;
  PointGrid grid;
};

// The entries are numbers into mesh.openSegments, so they hold only until that list is rebuilt. A
// segment whose face does not exist is reported and left out.
Table<int> OpenSegmentsByFace(const Mesh& mesh) {
  Table<int> byFace(mesh.faceDescriptors.Size());
  for (const int number : mesh.openSegments.Indices()) {
    const int face = mesh.openSegments[number].si;
    if (mesh.faceDescriptors.InRange(face)) {
      byFace.Add(face, number);
    } else {
      *errorOut << "illegal face index\n";
    }
  }
  return byFace;
}

}  // namespace

void STLMeshFaces(STLGeometry& geometry, Mesh& mesh, int trial, ChartLimits limits) {
  mesh.FindOpenSegments();
  const SpiralPoints spiralPoints(geometry);
  const Table<int> boundaries = OpenSegmentsByFace(mesh);
  const double area = geometry.Area();
  const double startTime = ElapsedSeconds();
  SurfaceIndex index(mesh);

  for (const int face : boundaries.Indices()) {
    if (boundaries[face].empty()) continue;
    if (StopRequested()) return;
    PrintMessage(7, "Meshing surface ", face, "/", boundaries.Size());

    MeshingSTLSurface mesher(geometry, area, limits);
    mesher.SetStartTime(startTime);
    // Returns the mesher's own number for a mesh point, which the boundary segments below must
    // use. The list is passed by address and lives only until this call returns.
    const auto frontPoint = [&](int point) {
      const GeomInfoList infos = spiralPoints.TrianglesAt(mesh.points[point]);
      return mesher.AddPoint(mesh.points[point], point, infos.Size() > 0 ? &infos : nullptr);
    };
    for (const int number : boundaries[face]) {
      const Segment& segment = mesh.openSegments[number];
      const int from = frontPoint(segment.p1);
      const int to = frontPoint(segment.p2);
      mesher.addboundaryelement(from, to, segment.geominfo1, segment.geominfo2);
    }

    PrintMessage(3, "start meshing, trialcnt = ", trial);
    // The result is dropped because a face left incomplete still has open segments, which the
    // caller finds by searching the mesh again.
    std::ignore = mesher.MeshSurface(mesh, meshingParameters.meshsize, face, index);
    RequestRedraw();
  }
  mesh.BuildSurfaceTables();
}

}  // namespace kelmor
