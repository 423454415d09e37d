/*
 * Draws the current STL surface and turns a double-click into a triangle and one of its corners.
 * Both views look up currentStlGeometry anew in each call and fall back to the empty scene when
 * there is none. Drawing first asks GeometryChanged whether the shared transformation must be
 * fitted again, then emits the triangles inside DrawPicture. Picking applies the same vicinity
 * test and clipping plane as the filled picture, and stores its result in the doctor's settings,
 * from which DrawFilledTriangles takes the highlighted triangle.
 */
#include "interface/views/stl/stl_view.h"

#include <algorithm>
#include <cmath>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "interface/commands/current_objects.h"
#include "interface/views/drawing/opengl.h"
#include "interface/views/mesh/locked_mesh.h"
#include "interface/views/mesh/mesh_sizes.h"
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
Array<double> SizesOnSurface(const STLTopology& surface) {
  const LockedMesh mesh;
  return mesh ? SizesToShow(*mesh, surface.points) : Array<double>();
}

/// Draws the shown triangles from `first` to `last` in runs, each named by its first number.
void DrawRuns(const STLGeometry& geometry, int first, int last, int runLength) {
  // With first 1, last 600 and runLength 256 the names are 1, 257 and 513. The inner loop may pass
  // last, up to the end of its run, and stops at the first number that is no triangle.
  for (int run = first; run <= last; run += runLength) {
    glLoadName(run);
    // glLoadName is not allowed between glBegin and glEnd, so each run opens and closes its own
    // primitive.
    const Primitives triangles(GL_TRIANGLES);
    for (int trig = run; trig < run + runLength && geometry.IsTrig(trig); ++trig) {
      if (!IsInShownVicinity(geometry, trig)) continue;
      for (const int point : geometry.triangles[trig].corners) EmitVertex(geometry.points[point]);
    }
  }
}

/// Draws, named by each corner, the part of the triangle that stands for it: its quarter when
/// points are selected, and otherwise the third along the side that starts there.
void DrawCornerParts(const STLTopology& surface, const STLTriangle& triangle) {
  for (int corner = 1; corner <= 3; ++corner) {
    const Point3d& p = surface.points[triangle.Corner(corner)];
    // Corner is asked for up to 5 and has to count on cyclically: for corner 3, next is corner 1
    // and previous is corner 2.
    const Point3d& next = surface.points[triangle.Corner(corner + 1)];
    const Point3d& previous = surface.points[triangle.Corner(corner + 2)];
    glLoadName(corner);
    const Primitives part(GL_TRIANGLES);
    if (stlDoctorSettings.selectmode == STLSelectMode::Point) {
      EmitTriangle(p, Center(p, next), Center(p, previous));
    } else {
      EmitTriangle(p, next, triangle.centroid);
    }
  }
}

}  // namespace

void VisualSceneSTLMeshing::Rebuild(ZoomMode zoom) {
  if (!currentStlGeometry) return VisualScene::Rebuild(zoom);
  const STLGeometry& geometry = *currentStlGeometry;
  SetExtent(geometry.boundingbox);
  // This has to come after SetExtent, which puts the centre in the middle of the box, and before
  // UpdateViewMatrices, which reads it. The radius stays that of the whole box.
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

  const Array<double> sizes = SizesOnSurface(geometry);
  DrawPicture([&] {
    ApplyClippingPlane();
    if (!geometry.initialised) return DrawUnfinishedSurface(geometry);
    if (visParameters.showfilledtrias) DrawFilledTriangles(geometry, sizes);
    DrawOverlays(geometry);
  });
  if (!sizes.Empty())
    DrawColorScale(SizeRange(sizes, ScaleLabels::Logarithmic), ScaleLabels::Logarithmic);
}

void VisualSceneSTLMeshing::DrawFilledTriangles(const STLGeometry& geometry,
                                                const Array<double>& sizes) const {
  const STLDoctorSettings& settings = stlDoctorSettings;
  // Triangle numbers start at 1, so 0 matches none and nothing is highlighted in the other modes.
  const int selected = settings.selectmode == STLSelectMode::Triangle ? settings.selecttrig : 0;
  const ValueRange range = SizeRange(sizes, ScaleLabels::Logarithmic);
  // Interpolating the logarithms spreads sizes by their ratio, as the labels of the scale do: in a
  // range of 0.01 to 100 a size of 1 gets the middle colour.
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

// A change of name costs OpenGL far more than a triangle does, so the run is found first.
int VisualSceneSTLMeshing::PickTriangle(const STLGeometry& geometry, int x, int y) {
  constexpr int longRun = 256;
  const auto nearestRun = [&](int first, int last, int runLength) {
    const PickResult hit = Pick(x, y, [&] {
      ApplyClippingPlane();
      DrawRuns(geometry, first, last, runLength);
    });
    return hit.name;
  };
  // For 100000 triangles the first pass loads 391 names and the second at most 256. The nearest
  // triangle lies in the run with the nearest hit, so the second pass needs no other run. Its end
  // may exceed the number of triangles, which DrawRuns tolerates.
  const int run = nearestRun(1, geometry.triangles.Size(), longRun);
  return run == 0 ? 0 : nearestRun(run, run + longRun - 1, 1);
}

void VisualSceneSTLMeshing::MouseDblClick(int x, int y) {
  if (!currentStlGeometry) return;
  STLGeometry& geometry = *currentStlGeometry;
  const int trig = PickTriangle(geometry, x, y);
  if (trig == 0) return;

  STLDoctorSettings& settings = stlDoctorSettings;
  if (settings.selectmode == STLSelectMode::Triangle) {
    // Clicking the same triangle again steps through its corners, 1, 2, 3 and back to 1. The
    // comparison needs the old pickedtrig, which is therefore replaced further down.
    pickednode = trig == pickedtrig ? pickednode % 3 + 1 : 1;
  } else {
    const PickResult part =
        Pick(x, y, [&] { DrawCornerParts(geometry, geometry.triangles[trig]); });
    pickednode = std::max(part.name, 1);  // The middle quarter is no corner's part.
  }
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
  // With the number of triangles as the stamp, a change in it raises rebuildCount through Rebuild,
  // and that number tells triangleList to record anew.
  if (GeometryChanged(geometry.triangles.Size())) Rebuild(ZoomMode::Keep);
  // Material and outline colour are set outside the list, so one recording serves both the filled
  // pass and the outlines.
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
