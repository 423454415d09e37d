/*
 * Draws the triangulated top-level objects in two passes over the same model: first the opaque
 * ones, then the transparent ones blended over them. A new change count of the model makes Draw
 * refit the view first. The triangles go through one display list per object, while visibility and
 * colour are read afresh in each pass.
 */
#include "interface/views/geometry/csg_view.h"

#include "geometry/csg/model/csg_model.h"
#include "interface/commands/current_objects.h"
#include "interface/views/drawing/opengl.h"
#include "interface/views/vis_parameters.h"

namespace kelmor {
namespace {

// Stays empty while no object has a triangulation; Rebuild then keeps the former extent.
Box3d TriangulationBox(const CsgModel& model) {
  Box3d box = Box3d::Empty();
  for (int i = 1; i <= model.GetNTopLevelEntries(); ++i) {
    if (const TriangleApproximation* approximation = model.GetTriangleApproximation(i)) {
      for (const Point3d& p : approximation->points) box.AddPoint(p);
    }
  }
  return box;
}

void DrawTriangles(const TriangleApproximation& approximation) {
  const Primitives triangles(GL_TRIANGLES);
  for (const TriangleApproximation::Triangle& triangle : approximation.triangles) {
    for (const int vertex : triangle.vertices) {
      EmitNormal(approximation.normals[vertex]);
      EmitVertex(approximation.points[vertex]);
    }
  }
}

}  // namespace

void VisualSceneGeometry::Rebuild(ZoomMode /*zoom*/) {
  if (const Box3d box = TriangulationBox(*currentCsgModel); !box.IsEmpty()) SetExtent(box);
  UpdateViewMatrices();
}

void VisualSceneGeometry::Draw() {
  if (GeometryChanged(CsgModel::changeCount)) Rebuild(ZoomMode::Keep);
  DrawPicture([&] {
    ApplyClippingPlane();
    DrawEntries(*currentCsgModel, false);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Otherwise the order of the triangles decides which of them show through the others.
    glDepthMask(GL_FALSE);
    // Where a transparent face coincides with an opaque one, this puts it behind, so that the
    // opaque one wins the depth test.
    FillInLayer(1);
    DrawEntries(*currentCsgModel, true);
  });
  DrawCoordinateCross();
}

void VisualSceneGeometry::SelectSurface(int surface) {
  selectedSurface = surface;
  Draw();
}

void VisualSceneGeometry::DrawEntries(const CsgModel& model, bool transparent) {
  const int count = model.GetNTopLevelEntries();
  // Entries count from 1. The array grows but is not shrunk here when the model loses entries.
  if (entryLists.Size() < count) entryLists.SetSize(count);
  for (int i = 1; i <= count; ++i) {
    const TopLevelEntry& entry = model.GetTopLevelEntry(i);
    const TriangleApproximation* approximation = model.GetTriangleApproximation(i);
    if (approximation == nullptr || !entry.visible || entry.transparent != transparent) continue;
    // Set outside the display list, so that a new colour or transparency needs no new recording.
    UseMaterial({entry.red, entry.green, entry.blue, transparent ? visParameters.mat.transp : 1});
    entryLists[i].Draw({geometryGeneration, CsgModel::changeCount},
                       [&] { DrawTriangles(*approximation); });
  }
}

}  // namespace kelmor
