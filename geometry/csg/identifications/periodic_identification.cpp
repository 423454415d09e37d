/*
 * Pairs each mesh point on s1 with a point that the mesh already has at its projection onto s2, so
 * that one face can later take over the mesh of its partner. The point pairs are recorded in the
 * mesh under this identification's number, while the base class matches the faces and does the
 * copying. A face for which no match is found is only warned about.
 */
#include "geometry/csg/identifications/periodic_identification.h"

#include <ostream>

#include "foundation/messages/messages.h"
#include "foundation/search/point_grid.h"
#include "geometry/csg/primitives/surface.h"
#include "mesh/mesh.h"

namespace kelmor {

namespace {

constexpr double imageDistance = 1e-3;

}  // namespace

PeriodicIdentification::PeriodicIdentification(int number, const CsgModel& csgModel,
                                               const Surface& first, const Surface& second)
    : Identification(number, csgModel, first, second, "periodic") {}

void PeriodicIdentification::Print(std::ostream& out) const {
  s1.Print(out << "Periodic Identifiaction, surfaces: " << s1.Name() << " - " << s2.Name() << '\n');
  s2.Print(out << " - ");
  out << '\n';
}

void PeriodicIdentification::WriteDescription(std::ostream& out) const {
  out << "periodic " << s1.Name() << ' ' << s2.Name();
}

// Adds no points: where s2 has no mesh point within imageDistance of the image, the point of s1
// stays unpaired.
void PeriodicIdentification::IdentifyPoints(Mesh& mesh) const {
  PointGrid grid(10 * imageDistance);
  for (const int j : mesh.points.Indices()) grid.Insert(mesh.points[j], j);

  for (const int i : mesh.points.Indices()) {
    Point3d image = mesh.points[i];
    if (!s1.IsOnSurface(image, boundaryEps)) continue;
    s2.ProjectPoint(image);
    // The start value is both the search limit and the mark for "none found", as 0 is no point
    // number. With candidates at 4e-4 and 7e-4 the first wins; at equal distances the lower number
    // does.
    std::pair<double, int> nearest(imageDistance, 0);
    grid.ForEachNear(image, imageDistance, [&](int j, const Point3d& p) {
      if (j != i) nearest = std::min(nearest, {Dist(p, image), j});
    });
    if (nearest.second == 0) continue;
    mesh.AddIdentification(i, nearest.second, nr);
    *debugOut << "Identify points(periodic:), nr = " << nr << ": " << mesh.points[i] << " - "
              << mesh.points[nearest.second] << '\n';
  }
}

void PeriodicIdentification::IdentifyFaces(const Mesh& mesh) {
  Identification::IdentifyFaces(mesh);
  for (const int face : mesh.faceDescriptors.Indices()) {
    if ((IsFaceOn(mesh, face, s1) || IsFaceOn(mesh, face, s2)) && !IdentifiesFace(face)) {
      PrintWarning("Face ", face, " is not periodic: no face of the other surface has its outline");
    }
  }
}

std::optional<std::string> PeriodicIdentification::BuildSurfaceElements(Array<Segment>& boundary,
                                                                        Mesh& mesh,
                                                                        int face) const {
  // Returning nothing with `boundary` untouched leaves the face to be meshed in the ordinary way.
  if (boundary.Empty() || !(IsFaceOn(mesh, face, s1) || IsFaceOn(mesh, face, s2))) {
    return std::nullopt;
  }
  *debugOut << "surfs found !\n";
  return CopyFaceMesh(boundary, mesh, face);
}

}  // namespace kelmor
