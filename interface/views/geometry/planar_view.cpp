/*
 * Draws the current planar geometry in the plane z = 0. The number of its curves serves as the
 * stamp of the geometry, so a different number makes Draw refit the view first.
 */
#include "interface/views/geometry/planar_view.h"

#include "geometry/planar/spline_geometry_2d.h"
#include "interface/commands/current_objects.h"
#include "interface/views/drawing/opengl.h"

namespace kelmor {
namespace {

constexpr int pointsPerCurve = 20;

Point3d InSpace(const Point2d& p) { return {p.x, p.y, 0}; }

}  // namespace

void VisualSceneGeometry2d::Rebuild(ZoomMode /*zoom*/) {
  const SplineGeometry2d::Bounds bounds = currentGeometry2d->GetBoundingBox();
  SetExtent(Box3d(InSpace(bounds.pmin), InSpace(bounds.pmax)));
  UpdateViewMatrices();
}

void VisualSceneGeometry2d::Draw() {
  if (GeometryChanged(currentGeometry2d->splines.Size())) Rebuild(ZoomMode::Keep);
  DrawPicture([] {
    UseFlatColor(colors::blue);
    for (const auto& curve : currentGeometry2d->splines) {
      // One strip for each curve; a shared one would join the end of a curve to the start of the
      // next.
      const Primitives strip(GL_LINE_STRIP);
      for (const Point2d& p : curve->GetPoints(pointsPerCurve)) EmitVertex(InSpace(p));
    }
  });
}

}  // namespace kelmor
