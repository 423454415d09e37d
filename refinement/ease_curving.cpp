#include "refinement/ease_curving.h"

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "meshing/optimize/volume_optimizer.h"
#include "refinement/boundary_blend.h"
#include "refinement/middle_nodes.h"

namespace kelmor {
namespace {

constexpr int mostSmoothings = 8;

/// A planar triangle turns over first at a corner, between the tangents of its two edges.
bool HasIllegalJacobian(const SurfaceElement& trig, const Array<Point3d>& points) {
  if (trig.IsDeleted() || trig.np != 6) return false;
  const auto tangent = [&](int from, int to) {
    const Point3d& start = points[trig.PNum(from)];
    const int middle = 9 - from - to;  // node 3 + k lies opposite corner k
    return 4 * (points[trig.PNum(middle)] - start) - (points[trig.PNum(to)] - start);
  };
  for (int corner = 1; corner <= 3; ++corner) {
    const int next = corner % 3 + 1;
    if (Cross(tangent(corner, next), tangent(corner, next % 3 + 1)).z <= 0) return true;
  }
  return false;
}

}  // namespace

bool EaseCurving(Mesh& mesh) {
  const bool planar = mesh.dimension == 2;
  const auto isIllegal = [&](int element) {
    return planar ? HasIllegalJacobian(mesh.surfaceElements[element], mesh.points)
                  : HasIllegalJacobian(mesh.volumeElements[element], mesh.points);
  };
  // A mesh that bears its middle nodes keeps them where they are. One that was made second order
  // before may have had its corners smoothed until only its curved elements are valid, so the
  // straight elements from which the blend starts would be inverted.
  const int elements = planar ? mesh.surfaceElements.Size() : mesh.volumeElements.Size();
  bool anyIllegal = false;
  for (int element = 1; element <= elements && !anyIllegal; ++element) {
    anyIllegal = isIllegal(element);
  }
  if (!anyIllegal) return true;

  BoundaryBlend blend(mesh, planar ? ParentsOfMiddleNodes(mesh, mesh.surfaceElements, triangleEdges)
                                   : ParentsOfMiddleNodes(mesh, mesh.volumeElements, tetEdges));

  // Each smoothing makes room for the nodes that were held back, which then try the rest of the
  // way.
  std::optional<int> held = blend.PlaceWherePossible(isIllegal);
  for (int round = 0; round < mostSmoothings && held > 0 && !planar; ++round) {
    mesh.BuildSurfaceTables();
    VolumeOptimizer(mesh).ImproveMeshJacobian(VolumeGoal::BadJacobians);
    if (StopRequested()) return false;
    blend.Accept();
    const int before = *held;
    held = blend.PlaceWherePossible(isIllegal);
    if (held >= before) break;
  }
  if (held > 0) {
    PrintWarning(*held, " middle nodes stay short of the geometry, to keep their elements valid");
  }
  return held.has_value();
}

}  // namespace kelmor
