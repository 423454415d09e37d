/*
 * Draws one local front twice: in space, as part of the normal picture, and then flat, at a fixed
 * place before the eye. Draw takes its own copy of the published front first, so both pictures
 * show the same state. The view is refitted when the stamp of the object changes.
 */
#include "interface/views/geometry/surface_meshing_view.h"

#include "interface/commands/current_objects.h"
#include "interface/views/drawing/opengl.h"
#include "interface/views/mesh/locked_mesh.h"
#include "meshing/surface/published_front.h"
#include "stl/stl_geometry.h"

namespace kelmor {
namespace {

constexpr Color baseLineColor = {0.8, 0.2, 0.2};
constexpr Color oldLineColor = {0.2, 0.8, 0.2};
constexpr Color newLineColor = {0.8, 0.8, 0.2};
constexpr Color planeBaseLineColor = {1, 0.5, 0.5};
constexpr GLfloat frontLinePixels = 3;
constexpr double pointPixels = 5;

/// Of the plane picture, in the eye's coordinates.
constexpr double planeScale = 0.1;
constexpr double planeDistance = 5;

void DrawInSpace(const LocalFrontPicture& front) {
  glLineWidth(frontLinePixels);
  for (const int i : front.lines.Indices()) {
    UseFlatColor(i == 1 ? baseLineColor : i <= front.oldLineCount ? oldLineColor : newLineColor);
    const Primitives line(GL_LINES);
    EmitLine(front.points[front.lines[i].i1], front.points[front.lines[i].i2]);
  }
  LiftOffSurface();
  UseFlatColor(colors::red);
  for (const Point3d& p : front.points) DrawDot(p, pointPixels);
}

void DrawInPlane(const LocalFrontPicture& front, const Color& lineColor) {
  // Restores the model-view matrix at the end. The identity set next keeps the plane picture still
  // when the user turns the object.
  const SavedState state;
  glLoadIdentity();
  const auto position = [&](int point) {
    const Point2d& p = front.planePoints[point];
    // The plane point (10, -20) lands at (1, -2, -5); the eye looks along negative z. Lines use
    // the same point numbers here as in space, so planePoints must cover them too.
    return Point3d(planeScale * p.x, planeScale * p.y, -planeDistance);
  };
  for (const int i : front.lines.Indices()) {
    UseFlatColor(i == 1 ? planeBaseLineColor : lineColor);
    const Primitives line(GL_LINES);
    EmitLine(position(front.lines[i].i1), position(front.lines[i].i2));
  }
  UseFlatColor(colors::red);
  for (const int point : front.planePoints.Indices()) DrawDot(position(point), pointPixels);
}

/// Changes when there is another object to fit. Without an STL geometry, the edges of the mesh are
/// all that is known of its extent.
int ObjectStamp() {
  // An STL geometry takes precedence here as it does in Rebuild, so that the stamp belongs to the
  // object that is fitted.
  if (currentStlGeometry) return currentStlGeometry->triangles.Size();
  const LockedMesh mesh;
  return mesh ? mesh->segments.Size() : 0;
}

}  // namespace

void VisualSceneSurfaceMeshing::Rebuild(ZoomMode /*zoom*/) {
  if (currentStlGeometry) {
    // With neither an STL geometry nor mesh points, the former extent stays.
    SetExtent(currentStlGeometry->boundingbox);
  } else if (const LockedMesh mesh; mesh && !mesh->points.Empty()) {
    SetExtent(mesh->GetBox());
  }
  UpdateViewMatrices();
}

void VisualSceneSurfaceMeshing::Draw() {
  if (GeometryChanged(ObjectStamp())) Rebuild(ZoomMode::Keep);
  const LocalFrontPicture front = surfaceMeshingFront.Get();
  DrawPicture([&] { DrawInSpace(front); });
  DrawInPlane(front, Foreground());
}

}  // namespace kelmor
