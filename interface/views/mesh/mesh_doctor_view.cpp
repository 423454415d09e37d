/*
 * Joins the doctor to the picture: a double click picks a surface element and passes it to the
 * doctor, whose selection the next drawing shows. Draw holds the mesh's lock, refits the view, and
 * lays outlines, segments and the selected point over the filled surface. Surface and outlines are
 * kept in display lists; the segments are drawn directly.
 */
#include "interface/views/mesh/mesh_doctor_view.h"

#include "foundation/messages/messages.h"
#include "interface/views/drawing/opengl.h"
#include "interface/views/mesh/locked_mesh.h"
#include "interface/views/mesh/mesh_drawing.h"
#include "interface/views/mesh/mesh_sizes.h"
#include "interface/views/vis_parameters.h"

namespace kelmor {
namespace {

constexpr ValueRange sizeRange = {0.1, 10};
constexpr LineStyle markedSegment = {colors::magenta, 4};
constexpr LineStyle plainSegment = {colors::blue, 2};

}  // namespace

void VisualSceneMeshDoctor::Rebuild(ZoomMode zoom) {
  if (const LockedMesh mesh; mesh) {
    // Draw always asks for Keep, so a redraw passes 0 and not the centre point.
    FitToMesh(*mesh, zoom, zoom == ZoomMode::Keep ? 0 : visParameters.centerpoint);
  }
}

void VisualSceneMeshDoctor::Draw() {
  const LockedMesh mesh;
  if (!mesh) return DrawPicture([] {});
  Rebuild(ZoomMode::Keep);

  DrawPicture([&] {
    ApplyClippingPlane();
    if (visParameters.drawfilledtrigs) DrawSurface(*mesh);
    if (visParameters.drawoutline) {
      // The colour stays outside the list, whose key is the time stamp alone, so it can change
      // without a new recording.
      UseFlatColor(OutlineColor(visParameters.drawfilledtrigs));
      outlineList.Draw(mesh->timeStamp, [&] { DrawOutlines(*mesh); });
    }
    LiftOffSurface();
    if (visParameters.drawedges) {
      // Worked out for each picture, because the selection and the mark distance change without a
      // new time stamp.
      const BitArray marked = doctor.MarkedSegments(*mesh);
      DrawSegments(*mesh, [&](int i) { return marked.Test(i) ? markedSegment : plainSegment; });
    }
    DrawSelectedPoint(*mesh, doctor.SelectedPoint());
  });
}

void VisualSceneMeshDoctor::MouseDblClick(int x, int y) {
  const LockedMesh mesh;
  if (!mesh) return;
  OutputMessage(Join("dblclick: ", x, " - ", y, "\n"));
  const PickResult picked = PickSurfaceElement(*mesh, x, y, Clipping::Ignored);
  OutputMessage(Join("hits = ", picked.hits, "\nclicked element: ", picked.name, "\n"));
  // A click that hits nothing passes 0 on, and the doctor's corner counter still advances.
  doctor.SelectElement(*mesh, picked.name);
}

void VisualSceneMeshDoctor::DrawSurface(const Mesh& mesh) {
  FillInLayer(1);
  UseVertexColors();
  const Array<double> sizes = SizesToShow(mesh, mesh.points);
  // The key must hold whatever the recorded colours depend on; a further input left out of it
  // would leave an outdated picture.
  filledList.Draw({mesh.timeStamp, doctor.SelectedElement(), sizes}, [&] {
    const Primitives triangles(GL_TRIANGLES);
    for (const int i : mesh.surfaceElements.Indices()) {
      if (mesh.surfaceElements[i].IsDeleted()) continue;
      EmitColor(i == doctor.SelectedElement() ? colors::red : colors::green);
      EmitColoredBySize(mesh, mesh.surfaceElements[i], sizes, sizeRange);
    }
  });
}

}  // namespace kelmor
