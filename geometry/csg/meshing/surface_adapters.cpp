/*
 * Passes the questions of the mesher and the optimiser on to the surfaces of the model. The mesher
 * holds one surface throughout, while the optimiser gives surface numbers, which are looked up at
 * each call.
 */
#include "geometry/csg/meshing/surface_adapters.h"

#include "geometry/csg/model/csg_model.h"

namespace kelmor {

double Meshing2Surfaces::GetLocalH(const Point3d& p, double h) const {
  return surface.LocalMeshSize(p, h);
}

void Meshing2Surfaces::DefinePlaneTransformation(const Point3d& p1, const Point3d& p2,
                                                 int /*geomInfo1*/, int /*geomInfo2*/) {
  // The surface itself keeps this frame, so it must be set before the two mappings below, and each
  // call replaces the last.
  surface.SetTangentPlane(p1, p2);
}

PlanePoint Meshing2Surfaces::TransformToPlane(const Point3d& p, const GeomInfoList& /*geomInfos*/,
                                              double h) {
  return surface.MapToPlane(p, h);
}

std::optional<Point3d> Meshing2Surfaces::TransformFromPlane(const Point2d& planePoint, double h) {
  const Point3d p = surface.MapFromPlane(planePoint, h);
  // A point outside the box is refused, not moved back to it.
  return reach.Contains(p) ? std::optional(p) : std::nullopt;
}

void MeshOptimize2dSurfaces::ProjectPoint(int surface, Point3d& p) {
  geometry.GetSurface(surface)->ProjectPoint(p);
}

void MeshOptimize2dSurfaces::ProjectPointToEdge(int surface1, int surface2, Point3d& p) {
  ProjectToEdge(*geometry.GetSurface(surface1), *geometry.GetSurface(surface2), p);
}

Vec3d MeshOptimize2dSurfaces::GetNormal(int surface, const Point3d& p) {
  const Surface& face = *geometry.GetSurface(surface);
  // A tip gets the mean of the normals around it.
  return face.IsTip(p) ? -face.Tip()->axis : face.UnitNormal(p);
}

}  // namespace kelmor
