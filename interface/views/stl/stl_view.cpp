#include "interface/views/stl/stl_view.h"

#include <algorithm>
#include <cmath>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "interface/commands/current_objects.h"
#include "interface/views/drawing/opengl.h"
#include "interface/views/mesh/locked_mesh.h"
#include "interface/views/stl/stl_drawing.h"
#include "interface/views/vis_parameters.h"
#include "stl/doctor/edge_editing.h"
#include "stl/doctor/selection.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

constexpr Color filledBlue = {0, 0, 0.8};
constexpr Color selectedOlive = {0.7, 0.7, 0.3};
constexpr Color plainBlue = {0.2, 0.2, 0.8};
constexpr Color plainOutlineGrey = Color::Grey(0.2);

/// Empty unless there is a mesh and its size is to be shown.
Array<double> SizesToShow(const STLTopology& surface) {
  Array<double> sizes;
  const LockedMesh mesh;
  if (!mesh || !visParameters.colormeshsize) return sizes;
  for (const Point3d& p : surface.points) sizes.Append(mesh->GetH(p));
  return sizes;
}

/// Fit for a logarithmic scale.
ValueRange SizeRange(const Array<double>& sizes) {
  if (sizes.Empty()) return {};
  const auto [smallest, largest] = std::minmax_element(sizes.begin(), sizes.end());
  return {*smallest > 0 ? *smallest : 0.1 * *largest, *largest};
}

// For picking, a triangle is cut into parts, each of which stands for one of its corners. Part k of
// triangle t, both counted from 1, has the name 3 (t - 1) + k.

void DrawPart(int trig, int corner, const Point3d& a, const Point3d& b, const Point3d& c) {
  glLoadName(3 * (trig - 1) + corner);
  const Primitives triangle(GL_TRIANGLES);
  for (const Point3d& p : {a, b, c}) EmitVertex(p);
}

void DrawParts(const STLTopology& surface, int trig) {
  const auto [a, b, c] = surface.triangles[trig].CornerPoints(surface.points);
  switch (stlDoctorSettings.selectmode) {
    case STLSelectMode::Triangle:
      DrawPart(trig, 1, a, b, c);
      break;
    case STLSelectMode::Point:
      DrawPart(trig, 1, a, Center(a, b), Center(c, a));
      DrawPart(trig, 2, b, Center(b, c), Center(a, b));
      DrawPart(trig, 3, c, Center(c, a), Center(b, c));
      DrawPart(trig, 1, Center(a, b), Center(b, c), Center(c, a));
      break;
    case STLSelectMode::Edge:
    case STLSelectMode::Line:
    case STLSelectMode::Cluster:
      DrawPart(trig, 1, a, b, Center(a, b, c));
      DrawPart(trig, 2, b, c, Center(a, b, c));
      DrawPart(trig, 3, c, a, Center(a, b, c));
      break;
  }
}

}  // namespace

void VisualSceneSTLMeshing::Rebuild(ZoomMode zoom) {
  if (!currentStlGeometry) return VisualScene::Rebuild(zoom);
  const STLGeometry& geometry = *currentStlGeometry;
  SetExtent(geometry.boundingbox);
  if (zoom == ZoomMode::Center && geometry.IsTrig(pickedtrig)) {
    viewCenter = geometry.points[geometry.triangles[pickedtrig].Corner(pickednode)];
  }
  UpdateViewMatrices();
}

void VisualSceneSTLMeshing::Draw() {
  if (!currentStlGeometry) return DrawEmptyPicture();
  const STLGeometry& geometry = *currentStlGeometry;
  // No repair changes the extent, so the user keeps the close-up in which it was made.
  if (GeometryChanged(0)) Rebuild(ZoomMode::Keep);

  const Array<double> sizes = SizesToShow(geometry);
  DrawPicture([&] {
    ApplyClippingPlane();
    if (!geometry.initialised) return DrawUnfinishedSurface(geometry);
    if (visParameters.showfilledtrias) DrawFilledTriangles(geometry, sizes);
    DrawOverlays(geometry);
  });
  if (!sizes.Empty()) DrawColorScale(SizeRange(sizes), ScaleLabels::Logarithmic);
}

void VisualSceneSTLMeshing::DrawFilledTriangles(const STLGeometry& geometry,
                                                const Array<double>& sizes) const {
  const STLDoctorSettings& settings = stlDoctorSettings;
  const int selected = settings.selectmode == STLSelectMode::Triangle ? settings.selecttrig : 0;
  const ValueRange range = SizeRange(sizes);
  const ValueRange exponents = {std::log(range.min), std::log(range.max)};

  FillInLayer(stlSurfaceLayer);
  UseVertexColors();
  const Primitives triangles(GL_TRIANGLES);
  for (const int trig : geometry.triangles.Indices()) {
    if (!IsInShownVicinity(geometry, trig)) continue;
    EmitColor(trig == selected ? selectedOlive : filledBlue);
    EmitNormal(geometry.triangles[trig].normal);
    for (const int point : geometry.triangles[trig].corners) {
      if (!sizes.Empty()) SetColorForValue(std::log(sizes[point]), exponents);
      EmitVertex(geometry.points[point]);
    }
  }
}

void VisualSceneSTLMeshing::MouseDblClick(int x, int y) {
  if (!currentStlGeometry) return;
  STLGeometry& geometry = *currentStlGeometry;
  const PickResult hit = Pick(x, y, [&] {
    ApplyClippingPlane();
    for (const int trig : geometry.triangles.Indices()) {
      if (IsInShownVicinity(geometry, trig)) DrawParts(geometry, trig);
    }
  });
  if (hit.name == 0) return;

  STLDoctorSettings& settings = stlDoctorSettings;
  const int trig = (hit.name - 1) / 3 + 1;
  const bool nextCorner = settings.selectmode == STLSelectMode::Triangle && trig == pickedtrig;
  pickednode = (nextCorner ? pickednode : hit.name - 1) % 3 + 1;
  pickedtrig = trig;
  settings.selecttrig = pickedtrig;
  settings.nodeofseltrig = pickednode;
  ReportSelection(geometry);

  // A job's analysis goes by the statuses, so they stay as they are while it runs.
  if (SelectEdgesAtSelectedSide(geometry) && multithread.running == 0)
    ApplyEdgeSelectMode(geometry);

  if (settings.showtouchedtrigchart && geometry.atlas.HasAtlas()) {
    visParameters.chartnumber = geometry.atlas.GetChartNr(trig);
    visParameters.chartnumberoffset = 0;
  }
}

void VisualSceneSTLGeometry::Rebuild(ZoomMode zoom) {
  if (!currentStlGeometry) return VisualScene::Rebuild(zoom);
  OutputMessage("rebuild stl geometry scene\n");
  SetExtent(currentStlGeometry->boundingbox);
  UpdateViewMatrices();
  ++rebuildCount;
}

void VisualSceneSTLGeometry::Draw() {
  if (!currentStlGeometry) return DrawEmptyPicture();
  const STLGeometry& geometry = *currentStlGeometry;
  if (GeometryChanged(geometry.triangles.Size())) Rebuild(ZoomMode::Keep);
  const auto drawList = [&] {
    triangleList.Draw(rebuildCount, [&] { DrawAllTriangles(geometry); });
  };
  DrawPicture([&] {
    FillInLayer(1);
    UseMaterial(plainBlue);
    drawList();
    if (!visParameters.triangleOutlines) return;
    UseOutlines(plainOutlineGrey);
    drawList();
  });
}

}  // namespace kelmor
