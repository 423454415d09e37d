/*
 * Estimates how many elements a job would need and compares the count with a fixed limit, or
 * compares the extent of each self-crossing with the local mesh size. A check returns true when
 * the job fits, and otherwise prints one error and returns false. CheckSurfaceFits and
 * CheckVolumeFits take a single size `h`, while the other two read sizes from the mesh, which must
 * hold its local sizes by then.
 */
#include "stl/meshing/size_bounds.h"

#include <algorithm>
#include <cmath>

#include "foundation/messages/messages.h"
#include "stl/topology/intersecting_triangles.h"

namespace kelmor {
namespace {

/// The volume that the surface encloses, by the divergence theorem from its first corner.
double EnclosedVolume(const STLTopology& surface) {
  // Each triangle spans a signed tetrahedron with the apex. For a cube of side 2, the three faces
  // at the apex add 0 and the six triangles opposite add 8 / 6 each, 8 in all. The sum needs a
  // closed surface with consistent orientation; if that is inward it comes to -8, hence std::abs.
  double volume = 0;
  const Point3d& apex = surface.points[1];
  for (const STLTriangle& triangle : surface.triangles) {
    const auto [a, b, c] = triangle.CornerPoints(surface.points);
    volume += Determinant(a - apex, b - apex, c - apex) / 6;
  }
  return std::abs(volume);
}

}  // namespace

bool CheckSurfaceFits(const STLTopology& surface, double h) {
  // Summed as a double, since the count may lie far beyond the range of int.
  double total = 0;
  int largest = 0;
  for (const int trig : surface.triangles.Indices()) {
    total += TrianglesToCover(surface.triangles[trig].Area(surface.points), h);
    if (largest == 0 || surface.triangles[trig].Area(surface.points) >
                            surface.triangles[largest].Area(surface.points)) {
      largest = trig;
    }
  }
  if (total <= mostSurfaceElements) return true;
  const STLTriangle& triangle = surface.triangles[largest];
  PrintError("The surface would need about ", total, " triangles at the mesh size ", h,
             ", more than the ", mostSurfaceElements, " that can be made; its triangle ", largest,
             " near ", triangle.centroid, " alone ",
             TrianglesToCover(triangle.Area(surface.points), h));
  return false;
}

bool CheckLinesFit(const STLGeometry& geometry, const Mesh& mesh) {
  double total = 0;
  double most = 0;
  int mostAsked = 0;
  for (const int number : geometry.lines.Indices()) {
    const double count = geometry.lines[number].SegmentsNeeded(geometry.points, mesh);
    total += count;
    if (count > most) {
      most = count;
      mostAsked = number;
    }
  }
  if (total <= mostSurfaceElements) return true;
  // `mostAsked` is set by now, as a total above the limit needs at least one positive count.
  const STLLine& line = geometry.lines[mostAsked];
  PrintError("The lines would need ", total, " segments at the local mesh size, more than the ",
             mostSurfaceElements, " that can be made; the line from ",
             geometry.points[line.FirstPoint()], " to ", geometry.points[line.LastPoint()],
             " alone ", most);
  return false;
}

bool CheckVolumeFits(const STLTopology& surface, double h) {
  const double total = TetrahedraToFill(EnclosedVolume(surface), h);
  if (total <= mostVolumeElements) return true;
  PrintError("The volume would need about ", total, " tetrahedra at the mesh size ", h,
             ", more than the ", mostVolumeElements, " that can be made");
  return false;
}

// Where the surface crosses itself over more than the size of the elements, these must cross too,
// whatever their size: each repair would halve it and find the crossing again. A smaller crossing
// the elements may pass over.
bool CheckCrossings(STLGeometry& geometry, const Mesh& mesh) {
  for (const SurfaceCrossing& crossing : FindCrossings(geometry)) {
    const Box3d& extent = crossing.extent;
    const double size =
        std::min({mesh.GetH(crossing.place), mesh.GetH(extent.PMin()), mesh.GetH(extent.PMax())});
    // With sizes 3, 2 and 4 at the place and the two box corners, a crossing 1.5 across passes and
    // one 2.5 across is refused.
    if (extent.Diameter() <= size) continue;
    geometry.CheckGeometryOverlapping();
    PrintError("The surface intersects itself, as at triangle ", crossing.trig, " near ",
               crossing.place, ", across ", extent.Diameter(), ", more than the mesh size ", size,
               " there");
    return false;
  }
  return true;
}

}  // namespace kelmor
