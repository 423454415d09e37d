#pragma once

#include <functional>

#include "interface/views/drawing/color_map.h"
#include "mesh/mesh.h"

// The records of a mesh as OpenGL primitives. An `Emit` function goes inside `Primitives` of the
// kind it names, and takes no deleted record; a `Draw` function opens its own, and skips them.

namespace kelmor {

/// An empty filter passes all.
using ElementFilter = std::function<bool(const SurfaceElement&)>;

inline bool Passes(const SurfaceElement& element, const ElementFilter& filter) {
  return !element.IsDeleted() && (!filter || filter(element));
}

/// As `GL_TRIANGLES` with their normals. `beforeVertex`, if any, is told each local node number.
void EmitSurfaceElement(const Array<Point3d>& points, const SurfaceElement& element,
                        const std::function<void(int)>& beforeVertex = {});
/// Its sides, through their middle nodes, as `GL_LINES`.
void EmitOutline(const Array<Point3d>& points, const SurfaceElement& element);
/// Its edges, through their middle nodes, as `GL_LINES`.
void EmitEdges(const Array<Point3d>& points, const Element& element);

/// The sides of the surface elements, in the current colour.
void DrawOutlines(const Mesh& mesh, const ElementFilter& shown = {});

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
