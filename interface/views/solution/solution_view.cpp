/*
 * Draws the surface of the current mesh, its outlines and its cross-section, coloured by the
 * chosen fields. Draw holds the locked mesh for the whole picture and passes it down to the
 * methods that draw the parts. Surface, outlines and cross-section each have a display list whose
 * key holds the mesh stamp, the field stamp and the options; whatever else affects a picture must
 * be set outside the list or be added to its key. ScalarField, VectorField and ArrowField decide
 * which field can be shown, and their callers treat null as nothing to show.
 */
#include "interface/views/solution/solution_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "interface/views/drawing/opengl.h"
#include "interface/views/mesh/locked_mesh.h"
#include "interface/views/solution/plane_cut.h"
#include "interface/views/vis_parameters.h"

namespace kelmor {
namespace {

constexpr Color noValueColor = Color::Grey(0.4);

// In cells of the grid. An arrow shows a direction; the length of its vector is its colour.
constexpr double arrowLength = 0.5;
// Less than half a cell, so that the bases of neighbouring arrows stay apart: in cells of size 10
// the radius is 2, and the centres are 10 apart.
constexpr double arrowRadius = 0.2;
/// Finer than any screen, and the window still answers.
constexpr int maxGridSize = 300;
/// A shorter vector is noise of the solver: it keeps its length, and so its arrow has no size.
constexpr double noiseLength = 1e-10;

Vec3d NormalizedUnlessNoise(const Vec3d& vector) {
  return vector.Length() > noiseLength ? vector.Normalized() : vector;
}

// Builds each of the ten slices from one triangle of the side and one of the base.
void DrawCone(const Point3d& base, const Point3d& tip, double radius) {
  constexpr int sides = 10;
  // The axis must have length 1 for the cross product to be as long as `along`; otherwise the rim
  // would be an ellipse.
  const Vec3d axis = NormalizedUnlessNoise(tip - base);
  const Vec3d along = axis.GetNormal();
  const Vec3d across = Cross(axis, along);
  const auto spoke = [&](int i) {
    const double angle = i * 2 * std::numbers::pi / sides;
    return std::cos(angle) * along + std::sin(angle) * across;
  };
  const Primitives triangles(GL_TRIANGLES);
  // Slice i runs from 36(i - 1) to 36i degrees, so the tenth ends at 360, where the first began.
  for (int i = 1; i <= sides; ++i) {
    const Point3d rim = base + radius * spoke(i);
    const Point3d previous = base + radius * spoke(i - 1);
    EmitNormal(spoke(i));
    // Inside a batch of triangles, this gives the first two corners of the side; `previous` is the
    // third. The normals point outward along the spokes, so that the side looks round.
    EmitLine(rim, tip);
    EmitNormal(spoke(i - 1));
    EmitVertex(previous);
    EmitNormal(-axis);
    for (const Point3d& p : {rim, base, previous}) EmitVertex(p);
  }
}

/// Fields have no values at middle nodes.
SurfaceElement WithoutMiddleNodes(SurfaceElement element) {
  element.np = element.NumCorners();
  return element;
}

}  // namespace

void VisualSceneSolution::Rebuild(ZoomMode zoom) {
  const LockedMesh mesh;
  if (!mesh) return VisualScene::Rebuild(zoom);
  visParameters.colormeshsize = true;
  FitToMesh(*mesh, zoom);
}

void VisualSceneSolution::Draw() {
  const LockedMesh mesh;
  if (!mesh) return DrawEmptyPicture();
  Rebuild(ZoomMode::Keep);
  invertColors = options.invcolor;

  const std::optional<Plane> plane = ClippingPlane();
  const bool crossSection = visParameters.drawfilledtrigs && options.showclipsolution && plane;
  DrawPicture([&] {
    FillInLayer(1);
    // The cross-section lies in the clipping plane itself, so it is drawn before that plane takes
    // effect; rounding would otherwise cut away parts of it.
    if (crossSection) DrawCrossSection(*mesh, *plane);
    ApplyClippingPlane();
    if (visParameters.drawfilledtrigs) DrawSurface(*mesh);
    if (visParameters.drawoutline) DrawWireframe(*mesh);
  });
  {
    // The inner block limits the saved state to the scale, so that its texture does not carry over
    // to the coordinate cross.
    const SavedState state;
    if (options.usetexture) texture.Use(options.numtexturecols, options.lineartexture);
    // The scale is that of the colours shown: the arrows' lengths only where arrows are drawn,
    // which a planar mesh, having no volume to cut, never has.
    const SolutionData* arrows =
        crossSection && mesh->volumeElements.Size() > 0 ? ArrowField(*mesh) : nullptr;
    DrawColorScale(arrows != nullptr ? VectorRange(*arrows) : ScalarRange());
  }
  DrawCoordinateCross();
}

const SolutionData* VisualSceneSolution::ScalarField(const Mesh& mesh) const {
  const SolutionData* field = fields.Find(options.scalfunction.field);
  if (field == nullptr || !field->BelongsTo(mesh)) return nullptr;
  // Component 0, the magnitude, passes for every field, while component 4 of a field with three is
  // refused.
  return options.scalfunction.component <= field->components ? field : nullptr;
}

const SolutionData* VisualSceneSolution::VectorField(const Mesh& mesh) const {
  const SolutionData* field = fields.Find(options.vecfunction);
  return field != nullptr && field->BelongsTo(mesh) ? field : nullptr;
}

const SolutionData* VisualSceneSolution::ArrowField(const Mesh& mesh) const {
  if (!visParameters.clipping.enable || options.clipsolution != ClipSolution::Vector)
    return nullptr;
  const SolutionData* field = VectorField(mesh);
  // Noise has no direction to show, and its lengths must not take the colour scale from the field
  // that colours the surface.
  const bool shown =
      field != nullptr && HasVolumeValues(*field) && LongestVector(*field) > noiseLength;
  return shown ? field : nullptr;
}

ValueRange VisualSceneSolution::ScalarRange() const {
  if (!options.autoscale) return options.fixedRange;
  const SolutionData* field = fields.Find(options.scalfunction.field);
  return field != nullptr ? GetMinMax(*field, options.scalfunction.component) : ValueRange();
}

ValueRange VisualSceneSolution::VectorRange(const SolutionData& field) const {
  // Lengths are counted from 0 and not from the shortest: with lengths from 2 to 5 the range is 0
  // to 5.
  return options.autoscale ? ValueRange{0, LongestVector(field)} : options.fixedRange;
}

// Works on a copy, so the mesh itself is never displaced. Only a nodal field has an entry for a
// point's number; points beyond its last entry get a zero vector and stay in place. With a scale
// of 10, the vector (0.1, 0, 0) moves a point by 1 in x.
Array<Point3d> VisualSceneSolution::DeformedPoints(const Mesh& mesh) const {
  Array<Point3d> points = mesh.points;
  const SolutionData* field = VectorField(mesh);
  if (options.deformation && field != nullptr && field->type == SolutionType::Nodal) {
    for (const int i : points.Indices()) points[i] += options.scaledeform * field->Vector(i);
  }
  return points;
}

/// What follows is lit, and coloured by `SetColorForValue`.
void VisualSceneSolution::UseValueColors() {
  if (!options.usetexture) return UseVertexColors();
  // White lets the texture alone determine the hue under the light.
  UseMaterial(colors::white);
  texture.Use(options.numtexturecols, options.lineartexture);
}

void VisualSceneSolution::DrawSurface(const Mesh& mesh) {
  const SavedState state;
  const SolutionData* field = ScalarField(mesh);
  const bool colored = field != nullptr && HasSurfaceValues(*field);
  if (colored) {
    UseValueColors();
  } else {
    UseMaterial(noValueColor);
  }

  // `colored` need not be in the key, since it follows from the mesh, the fields and the options.
  // The material is set outside the list and so on every draw.
  surfaceList.Draw(ContentOn(mesh), [&] {
    const Array<Point3d> points = DeformedPoints(mesh);
    const ValueRange range = ScalarRange();
    const int component = options.scalfunction.component;
    const Primitives triangles(GL_TRIANGLES);
    for (const int i : mesh.surfaceElements.Indices()) {
      if (mesh.surfaceElements[i].IsDeleted()) continue;
      EmitSurfaceElement(points, WithoutMiddleNodes(mesh.surfaceElements[i]), [&](int corner) {
        if (colored)
          SetColorForValue(SurfaceCornerValue(*field, mesh, i, corner, component), range);
      });
    }
  });
}

void VisualSceneSolution::DrawWireframe(const Mesh& mesh) {
  // The colour depends on `drawfilledtrigs`, which is not in the key, so it must be set outside
  // the list.
  UseFlatColor(OutlineColor(visParameters.drawfilledtrigs));
  outlineList.Draw(ContentOn(mesh), [&] {
    const Array<Point3d> points = DeformedPoints(mesh);
    const Primitives lines(GL_LINES);
    for (const SurfaceElement& element : mesh.surfaceElements) {
      if (!element.IsDeleted()) EmitOutline(points, WithoutMiddleNodes(element));
    }
  });
}

void VisualSceneSolution::DrawCrossSection(Mesh& mesh, const Plane& plane) {
  const SavedState state;
  UseValueColors();
  clippingList.Draw({ContentOn(mesh), plane, viewCenter, viewRadius}, [&] {
    // If arrows are chosen but ArrowField gives null, the scalar field does not step in: the
    // cross-section stays empty.
    if (const SolutionData* arrows = ArrowField(mesh)) return DrawArrows(mesh, *arrows, plane);
    const SolutionData* field = ScalarField(mesh);
    if (options.clipsolution == ClipSolution::Scalar && field != nullptr &&
        HasVolumeValues(*field)) {
      DrawCut(mesh, *field, plane);
    }
  });
}

void VisualSceneSolution::DrawCut(const Mesh& mesh, const SolutionData& field,
                                  const Plane& plane) const {
  const ValueRange range = ScalarRange();
  const Primitives triangles(GL_TRIANGLES);
  // One normal serves all the triangles, since they lie in one plane.
  EmitNormal(-plane.normal);
  for (const CutTriangle& triangle : GetClippingPlaneTrigs(mesh, plane)) {
    const auto valueAt = [&](int corner) {
      return VolumeCornerValue(field, mesh, triangle.element, corner,
                               options.scalfunction.component);
    };
    for (const CutPoint& cut : triangle.corners) {
      // The value at B comes first because lambda is 1 at A. With 10 at A, 20 at B and lambda
      // 0.25, the result is 17.5.
      SetColorForValue(std::lerp(valueAt(cut.cornerB), valueAt(cut.cornerA), cut.lambda), range);
      EmitVertex(cut.position);
    }
  }
}

void VisualSceneSolution::DrawArrows(Mesh& mesh, const SolutionData& field,
                                     const Plane& plane) const {
  const ValueRange range = VectorRange(field);
  const int steps = std::min(options.gridsize, maxGridSize);
  for (const GridPoint& point : GetClippingPlaneGrid(mesh, plane, viewCenter, viewRadius, steps)) {
    // Computed inside the loop because a grid size of 0 gives no points, and the division is then
    // never reached.
    const double cell = viewRadius / steps;
    Vec3d vector;
    for (int axis = 1; axis <= 3; ++axis) vector.X(axis) = GetValue(field, mesh, point.place, axis);
    // The colour takes the true length before the arrow is brought to its fixed one. In cells of
    // size 10, vectors of length 2 and 7 both get arrows of length 5 but differ in colour.
    SetColorForValue(vector.Length(), range);
    const Vec3d arrow =
        vector.Length() > noiseLength ? arrowLength * cell * vector.Normalized() : vector;
    DrawCone(point.position, point.position + arrow, arrowRadius * cell);
  }
}

}  // namespace kelmor
