/*
 * Turns surface elements, volume elements and segments into OpenGL vertices. The functions that
 * emit only give vertices, so their caller must have opened a batch of triangles for filled
 * elements or of lines for outlines and edges. Those that draw open their own batches. Node
 * numbers within an element count from 1 and are turned into mesh points by the element.
 */
#include "interface/views/mesh/mesh_drawing.h"

#include <array>
#include <span>

#include "interface/views/drawing/number_labels.h"
#include "interface/views/drawing/opengl.h"

namespace kelmor {
namespace {

using NodeTriple = std::array<int, 3>;

constexpr NodeTriple triangleSplit[] = {{1, 2, 3}};
constexpr NodeTriple quadSplit[] = {{1, 2, 3}, {1, 3, 4}};
// Node 4 lies between corners 2 and 3, node 5 between 3 and 1, node 6 between 1 and 2. All four
// triangles turn the same way as 1, 2, 3, so their normals agree.
constexpr NodeTriple triangle6Split[] = {{1, 6, 5}, {2, 4, 6}, {3, 5, 4}, {4, 5, 6}};

std::span<const NodeTriple> SplitOf(const SurfaceElement& element) {
  if (element.np == 4) return quadSplit;
  if (element.np == 6) return triangle6Split;
  // Any other number of nodes is drawn as the triangle of the first three.
  return triangleSplit;
}

/// The edges of a second-order element, whose middle nodes follow its corners in this order.
void EmitCurvedEdges(const Array<Point3d>& points, std::span<const int> nodes,
                     std::span<const std::array<int, 2>> edges) {
  // For 6 nodes and 3 edges this is index 3, the fourth node; for 10 nodes and 6 edges it is index
  // 4.
  std::size_t middle = nodes.size() - edges.size();
  for (const std::array<int, 2>& ends : edges) {
    // Two straight pieces, one from each corner to the middle node, stand for the curve.
    for (const int end : ends) EmitLine(points[nodes[end - 1]], points[nodes[middle]]);
    ++middle;
  }
}

}  // namespace

void EmitSurfaceElement(const Array<Point3d>& points, const SurfaceElement& element,
                        const std::function<void(int)>& beforeVertex) {
  const auto at = [&](int node) { return points[element.PNum(node)]; };
  for (const NodeTriple& nodes : SplitOf(element)) {
    // The halves of a quadrilateral share one normal, so that no crease shows between them.
    const Point3d third = element.np == 4 ? Center(at(3), at(4)) : at(nodes[2]);
    // Both halves must start from nodes 1 and 2; the second, 1-3-4, would otherwise get a normal
    // of its own.
    const NodeTriple& base = element.np == 4 ? quadSplit[0] : nodes;
    EmitNormal(Cross(at(base[1]) - at(base[0]), third - at(base[0])));
    for (const int node : nodes) {
      // Comes before the vertex because glVertex takes the colour current at that moment. The
      // callback gets the number within the element, not that of the mesh point.
      if (beforeVertex) beforeVertex(node);
      EmitVertex(at(node));
    }
  }
}

void EmitOutline(const Array<Point3d>& points, const SurfaceElement& element) {
  if (element.np == 6) return EmitCurvedEdges(points, element.Points(), triangleEdges);
  for (int i = 1; i <= element.np; ++i) {
    // PNumMod wraps round: after node 4 of a quadrilateral comes node 1, which closes the outline.
    EmitLine(points[element.PNum(i)], points[element.PNumMod(i + 1)]);
  }
}

void EmitEdges(const Array<Point3d>& points, const Element& element) {
  if (element.type == ElementType::Tet10)
    return EmitCurvedEdges(points, element.Points(), tetEdges);
  // An edge shared by two faces is emitted twice.
  for (int i = 1; i <= element.NumFaces(); ++i) EmitOutline(points, element.GetFace(i));
}

void DrawOutlines(const Mesh& mesh, const ElementFilter& shown) {
  const Primitives lines(GL_LINES);
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (Passes(element, shown)) EmitOutline(mesh.points, element);
  }
}

void DrawSegments(const Mesh& mesh, const std::function<LineStyle(int)>& style) {
  for (const int i : mesh.segments.Indices()) {
    const Segment& segment = mesh.segments[i];
    if (segment.IsDeleted()) continue;
    const LineStyle chosen = style(i);
    UseFlatColor(chosen.color);
    glLineWidth(static_cast<GLfloat>(chosen.pixels));
    // One batch for each segment, since OpenGL does not allow the line width to change inside a
    // batch.
    const Primitives line(GL_LINES);
    EmitLine(mesh.points[segment.p1], mesh.points[segment.p2]);
  }
  // Keeps the width of the last segment from reaching lines drawn later.
  glLineWidth(1);
}

void DrawPointNumbers(const Mesh& mesh) {
  const NumberLabels labels;
  for (const int i : mesh.points.Indices()) labels.Draw(mesh.points[i], i);
}

void DrawSelectedPoint(const Mesh& mesh, int point) {
  constexpr double pixels = 10;
  // The number may have been chosen before the mesh changed, so a missing point draws nothing.
  if (!mesh.points.InRange(point)) return;
  UseFlatColor(colors::blue);
  DrawDot(mesh.points[point], pixels);
}

}  // namespace kelmor
