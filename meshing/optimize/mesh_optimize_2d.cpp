/*
 * Picks a surface pass by its letter and supplies the default geometry, a plane whose normal is
 * +z, on which points stay where they are put.
 */
#include "meshing/optimize/mesh_optimize_2d.h"

namespace kelmor {

void MeshOptimize2d::RunPass(Mesh& mesh, char letter) {
  if (letter == 'm') SmoothMesh(mesh);
  if (letter == 's') EdgeSwapping(mesh, SwapCriterion::Topological);
  if (letter == 'S') EdgeSwapping(mesh, SwapCriterion::Metric);
  if (letter == 'c') CombineImprove(mesh);
}

void MeshOptimize2d::SelectChart(const Point3d& /*p*/, int /*geomInfo*/) {}

void MeshOptimize2d::ProjectPoint(int /*surface*/, Point3d& /*p*/) {}

void MeshOptimize2d::ProjectPointToEdge(int /*surface1*/, int /*surface2*/, Point3d& /*p*/) {}

// Always has a value, so no move is refused on the plane.
std::optional<int> MeshOptimize2d::CalcPointGeomInfo(const Point3d& /*p*/) { return 1; }

Vec3d MeshOptimize2d::GetNormal(int /*surface*/, const Point3d& /*p*/) { return {0, 0, 1}; }

}  // namespace kelmor
