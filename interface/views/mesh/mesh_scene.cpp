/*
 * Fits the view to a mesh, and picks and colours its surface elements. `FitToMesh` notes the time
 * stamp of the mesh it took the extent from, and `PickSurfaceElement` answers only for that stamp,
 * so a fit has to come first.
 */
#include "interface/views/mesh/mesh_scene.h"

#include "foundation/messages/job_status.h"
#include "interface/views/drawing/opengl.h"
#include "interface/views/mesh/mesh_extent.h"

namespace kelmor {
namespace {

constexpr double refitGrowth = 1.5;

}  // namespace

void MeshScene::FitToMesh(const Mesh& mesh, ZoomMode zoom, int centerPoint) {
  const bool asked = zoom != ZoomMode::Keep;
  const bool jobRunning = multithread.running != 0;
  // A fit made during a job gets one more look after the job has ended, even under an unchanged
  // time stamp.
  const bool nowComplete = fittedDuringJob && !jobRunning;
  if (!asked && (mesh.points.Empty() || (mesh.timeStamp == viewStamp && !nowComplete))) return;
  viewStamp = mesh.timeStamp;

  SetExtent(OutlineBox(mesh));
  if (mesh.points.InRange(centerPoint)) viewCenter = mesh.points[centerPoint];

  // Growth is measured from the last fit, not the last call, so small steps add up: after a fit at
  // radius 10, 14 changes nothing and 16 refits.
  if (asked || mesh.majorTimeStamp != fittedMajorStamp || viewRadius > refitGrowth * fittedRadius) {
    UpdateViewMatrices();
  } else if (nowComplete) {
    // The fit was made for a part of the mesh, and the rest may lie all to one side of it.
    UpdateCentering();
  } else {
    // The record of the last fit must stay as it is, since the picture did not move.
    return;
  }
  fittedMajorStamp = mesh.majorTimeStamp;
  fittedRadius = viewRadius;
  fittedDuringJob = jobRunning;
}

PickResult MeshScene::PickSurfaceElement(const Mesh& mesh, int x, int y, Clipping clipping,
                                         const ElementFilter& shown) const {
  if (mesh.timeStamp != viewStamp) return {};
  return Pick(x, y, [&] {
    if (clipping == Clipping::Applied) ApplyClippingPlane();
    for (const int i : mesh.surfaceElements.Indices()) {
      const SurfaceElement& element = mesh.surfaceElements[i];
      if (!Passes(element, shown)) continue;
      // OpenGL takes a new name only outside `glBegin` and `glEnd`, so each element opens its own
      // primitives.
      glLoadName(i);
      const Primitives triangles(GL_TRIANGLES);
      EmitSurfaceElement(mesh.points, element);
    }
  });
}

void MeshScene::EmitColoredBySize(const Mesh& mesh, const SurfaceElement& element,
                                  const Array<double>& sizes, const ValueRange& range) const {
  EmitSurfaceElement(mesh.points, element, [&](int node) {
    const int point = element.PNum(node);
    if (!sizes.Empty()) SetColorForValue(sizes[point], range);
  });
}

}  // namespace kelmor
