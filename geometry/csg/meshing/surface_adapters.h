#pragma once

#include "meshing/optimize/mesh_optimize_2d.h"
#include "meshing/surface/meshing2.h"

namespace kelmor {

class CsgModel;
class Surface;

/// Meshes one face of an implicit surface, in that surface's plane frame.
class Meshing2Surfaces final : public Meshing2 {
public:
  /// No point is placed outside `faceBox`. Where coarse edges cross each other, the front gets out
  /// of its face, and an endless surface would never bring it back.
  Meshing2Surfaces(Surface& faceSurface, const Box3d& domainBox, const Box3d& faceBox)
      : Meshing2(domainBox), surface(faceSurface), reach(faceBox) {}

private:
  double GetLocalH(const Point3d& p, double h) const override;
  void DefinePlaneTransformation(const Point3d& p1, const Point3d& p2, int geomInfo1,
                                 int geomInfo2) override;
  PlanePoint TransformToPlane(const Point3d& p, const GeomInfoList& geomInfos, double h) override;
  std::optional<Point3d> TransformFromPlane(const Point2d& planePoint, double h) override;

  Surface& surface;
  const Box3d reach;
};

/// Keeps the points that the optimiser moves on the surfaces of a model.
class MeshOptimize2dSurfaces final : public MeshOptimize2d {
public:
  explicit MeshOptimize2dSurfaces(const CsgModel& model) : geometry(model) {}

  void ProjectPoint(int surface, Point3d& p) override;
  void ProjectPointToEdge(int surface1, int surface2, Point3d& p) override;
  Vec3d GetNormal(int surface, const Point3d& p) override;

private:
  const CsgModel& geometry;
};

}  // namespace kelmor
