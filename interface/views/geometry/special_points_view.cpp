/*
 * Draws the tangents at the special points together with the segments and points of the mesh, and
 * holds the mesh's lock throughout. Draw compares a key of three values with that of the last fit
 * and calls Rebuild when they differ. The lines come first; points and numbers follow, lifted
 * towards the eye.
 */
#include "interface/views/geometry/special_points_view.h"

#include <span>
#include <utility>

#include "geometry/csg/analysis/special_points.h"
#include "interface/commands/current_objects.h"
#include "interface/views/drawing/opengl.h"
#include "interface/views/mesh/locked_mesh.h"
#include "interface/views/mesh/mesh_drawing.h"
#include "interface/views/mesh/mesh_extent.h"
#include "interface/views/vis_parameters.h"

namespace kelmor {
namespace {

constexpr GLfloat pointPixels = 3;

/// The list outlives its model, and then says nothing about a geometry of another kind.
std::span<const SpecialPoint> CurrentSpecialPoints() {
  if (LoadedGeometryKind() != GeometryKind::Csg) return {};
  return specialPoints;
}

// Prefers the segments of the mesh, then the special points, then a unit cube. One special point
// is not enough, because its box would have no size.
Box3d EdgeBox(const Mesh& mesh) {
  Box3d box = SegmentBox(mesh);
  if (!box.IsEmpty()) return box;
  if (CurrentSpecialPoints().size() < 2) return {Point3d(0, 0, 0), Point3d(1, 1, 1)};
  for (const SpecialPoint& point : CurrentSpecialPoints()) box.AddPoint(point.p);
  return box;
}

void DrawTangents(double length) {
  UseFlatColor(colors::red);
  const Primitives lines(GL_LINES);
  for (const SpecialPoint& point : CurrentSpecialPoints()) {
    EmitLine(point.p, point.p + length * point.v);
  }
}

void DrawPoints(const Mesh& mesh) {
  UseFlatColor(colors::blue);
  // OpenGL rejects a new point size between glBegin and glEnd, so this must come before `points`
  // is constructed.
  glPointSize(pointPixels);
  const Primitives points(GL_POINTS);
  for (const Point3d& p : mesh.points) EmitVertex(p);
}

}  // namespace

void VisualSceneSpecPoints::Rebuild(ZoomMode zoom) {
  const LockedMesh mesh;
  if (!mesh) return VisualScene::Rebuild(zoom);
  SetExtent(EdgeBox(*mesh));
  // A centre point that the mesh does not have is ignored, and the fitted extent alone counts.
  if (zoom == ZoomMode::Center && mesh->points.InRange(visParameters.centerpoint)) {
    viewCenter = mesh->points[visParameters.centerpoint];
  }
  UpdateViewMatrices();
}

void VisualSceneSpecPoints::Draw() {
  const LockedMesh mesh;
  if (!mesh) return DrawEmptyPicture();
  const std::tuple shown(mesh->majorTimeStamp, specialPoints.Size(), !mesh->segments.Empty());
  // The new key replaces the old one before the fit. Rebuild locks the mesh again while Draw holds
  // it, so the mutex must let one thread lock it twice.
  if (std::exchange(fittedFor, shown) != shown) Rebuild(ZoomMode::Keep);

  DrawPicture([&] {
    if (visParameters.drawedtangents) DrawTangents(vectorLength);
    if (visParameters.drawededges) {
      DrawSegments(*mesh, [](int /*segment*/) { return LineStyle{colors::red, 1}; });
    }
    LiftOffSurface();
    if (visParameters.drawedpoints) DrawPoints(*mesh);
    if (visParameters.drawedpointnrs) {
      UseFlatColor(Foreground());
      DrawPointNumbers(*mesh);
    }
  });
  DrawCoordinateCross();
}

}  // namespace kelmor
