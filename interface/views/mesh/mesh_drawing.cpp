#include "interface/views/mesh/mesh_drawing.h"

#include <array>

#include "interface/views/drawing/opengl.h"

namespace kelmor {
namespace {

using NodeTriple = std::array<int, 3>;

constexpr NodeTriple triangleSplit[] = {{1, 2, 3}};
constexpr NodeTriple quadSplit[] = {{1, 2, 3}, {1, 3, 4}};
constexpr NodeTriple triangle6Split[] = {{1, 6, 5}, {2, 4, 6}, {3, 5, 4}, {4, 5, 6}};

std::span<const NodeTriple> SplitOf(const SurfaceElement& element) {
  if (element.np == 4) return quadSplit;
  if (element.np == 6) return triangle6Split;
  return triangleSplit;
}

/// The edges of a second-order element, whose middle nodes follow its corners in this order.
void EmitCurvedEdges(const Mesh& mesh, std::span<const int> nodes,
                     std::span<const std::array<int, 2>> edges) {
  std::size_t middle = nodes.size() - edges.size();
  for (const std::array<int, 2>& ends : edges) {
    for (const int end : ends) EmitLine(mesh.points[nodes[end - 1]], mesh.points[nodes[middle]]);
    ++middle;
  }
}

}  // namespace

Vec3d PolygonNormal(std::span<const Point3d> corners) {
  const Point3d opposite = corners.size() == 4 ? Center(corners[2], corners[3]) : corners[2];
  return Cross(corners[1] - corners[0], opposite - corners[0]);
}

void EmitSurfaceElement(const Mesh& mesh, const SurfaceElement& element,
                        const std::function<void(int)>& beforeVertex) {
  const auto at = [&](int node) { return mesh.points[element.PNum(node)]; };
  for (const NodeTriple& nodes : SplitOf(element)) {
    // The halves of a quadrilateral share one normal, so that no crease shows between them.
    EmitNormal(element.np == 4
                   ? PolygonNormal(std::array{at(1), at(2), at(3), at(4)})
                   : PolygonNormal(std::array{at(nodes[0]), at(nodes[1]), at(nodes[2])}));
    for (const int node : nodes) {
      if (beforeVertex) beforeVertex(element.PNum(node));
      EmitVertex(at(node));
    }
  }
}

void EmitOutline(const Mesh& mesh, const SurfaceElement& element) {
  if (element.np == 6) return EmitCurvedEdges(mesh, element.Points(), triangleEdges);
  for (int i = 1; i <= element.np; ++i) {
    EmitLine(mesh.points[element.PNum(i)], mesh.points[element.PNumMod(i + 1)]);
  }
}

void EmitEdges(const Mesh& mesh, const Element& element) {
  if (element.type == ElementType::Tet10) return EmitCurvedEdges(mesh, element.Points(), tetEdges);
  for (int i = 1; i <= element.NumFaces(); ++i) EmitOutline(mesh, element.GetFace(i));
}

void DrawSegments(const Mesh& mesh, const std::function<LineStyle(int)>& style) {
  for (const int i : mesh.segments.Indices()) {
    const Segment& segment = mesh.segments[i];
    if (segment.IsDeleted()) continue;
    const LineStyle chosen = style(i);
    UseFlatColor(chosen.color);
    glLineWidth(static_cast<GLfloat>(chosen.pixels));
    const Primitives line(GL_LINES);
    EmitLine(mesh.points[segment.p1], mesh.points[segment.p2]);
  }
  glLineWidth(1);
}

void DrawPointNumbers(const Mesh& mesh) {
  for (const int i : mesh.points.Indices()) DrawNumber(mesh.points[i], i);
}

void DrawSelectedPoint(const Mesh& mesh, int point) {
  constexpr double pixels = 10;
  if (!mesh.points.InRange(point)) return;
  UseFlatColor(colors::blue);
  DrawDot(mesh.points[point], pixels);
}

}  // namespace kelmor
