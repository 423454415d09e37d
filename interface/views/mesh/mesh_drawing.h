#pragma once

#include <functional>
#include <span>

#include "interface/views/drawing/color_map.h"
#include "mesh/mesh.h"

// The records of a mesh as OpenGL primitives. An `Emit` function goes inside `Primitives` of the
// kind it names, and takes no deleted record; a `Draw` function opens its own, and skips them.

namespace kelmor {

/// The right-hand normal of a triangle or quadrilateral, given by its corners; not normalised.
Vec3d PolygonNormal(std::span<const Point3d> corners);

/// As `GL_TRIANGLES` with their normals. `beforeVertex`, if any, is told each point number.
void EmitSurfaceElement(const Mesh& mesh, const SurfaceElement& element,
                        const std::function<void(int)>& beforeVertex = {});
/// Its sides, through their middle nodes, as `GL_LINES`.
void EmitOutline(const Mesh& mesh, const SurfaceElement& element);
/// Its edges, through their middle nodes, as `GL_LINES`.
void EmitEdges(const Mesh& mesh, const Element& element);

struct LineStyle {
  Color color;
  double pixels = 1;
};

/// Every segment, in the style that goes with its number.
void DrawSegments(const Mesh& mesh, const std::function<LineStyle(int)>& style);
void DrawPointNumbers(const Mesh& mesh);
/// A thick blue dot, if there is such a point.
void DrawSelectedPoint(const Mesh& mesh, int point);

}  // namespace kelmor
