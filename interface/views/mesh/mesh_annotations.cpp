/*
 * Draws marks and numbers on top of the mesh to help find faulty elements. Volume elements are
 * broken down into faces or edges whose vertices go into one open batch of triangles or lines, and
 * labels are placed at the mean of an item's corners. The view parameters choose single elements,
 * points and kinds of number. Deleted elements are skipped throughout, but the others keep their
 * own numbers.
 */
#include "interface/views/mesh/mesh_annotations.h"

#include <algorithm>
#include <span>
#include <string>

#include "foundation/messages/messages.h"
#include "interface/views/drawing/number_labels.h"
#include "interface/views/drawing/opengl.h"
#include "interface/views/mesh/mesh_drawing.h"
#include "interface/views/vis_parameters.h"

namespace kelmor {
namespace {

// The list must not be empty, since the sum is divided by its length. An edge with ends (0, 0, 0)
// and (2, 0, 0) gives (1, 0, 0).
Point3d Centroid(const Mesh& mesh, std::span<const int> points) {
  Vec3d sum;
  for (const int point : points) sum += Vec3d(mesh.points[point]);
  return Point3d(sum / static_cast<double>(points.size()));
}

/// Bad elements are often inverted, so the outside is told by the centroid and not by the order of
/// the nodes.
void EmitFaces(const Mesh& mesh, const Element& element, Array<SurfaceElement>& triangles) {
  const Point3d centroid = Centroid(mesh, element.Corners());
  element.GetSurfaceTriangles(triangles);
  for (const SurfaceElement& nodes : triangles) {
    // Two lookups: the triangle holds node numbers within the element, which the element turns
    // into point numbers of the mesh.
    const Point3d& p1 = mesh.points[element.PNum(nodes.PNum(1))];
    const Point3d& p2 = mesh.points[element.PNum(nodes.PNum(2))];
    const Point3d& p3 = mesh.points[element.PNum(nodes.PNum(3))];
    // With the centroid at the origin, p1 = (0, 0, 1), p2 = (1, 0, 1) and p3 = (0, 1, 1) give 1,
    // so the order stays and the normal points outwards. With p2 and p3 exchanged the result is
    // -1, and they are swapped back.
    const bool outward = Determinant(p2 - p1, p3 - p1, p1 - centroid) > 0;
    EmitTriangle(p1, outward ? p2 : p3, outward ? p3 : p2);
  }
}

void PrintDrawnElement(int number, const Element& element) {
  std::string nodes;
  for (const int node : element.Points()) nodes += Join(node, " ");
  OutputMessage(Join("draw el ", number, " : ", nodes, "\n"));
}

// Works for surface and volume elements alike, as both have IsDeleted and Corners.
template <typename Record>
void DrawElementNumbers(const Mesh& mesh, const Array<Record>& elements) {
  const NumberLabels labels;
  for (const int i : elements.Indices()) {
    if (!elements[i].IsDeleted()) labels.Draw(Centroid(mesh, elements[i].Corners()), i);
  }
}

}  // namespace

void DrawBadElements(const Mesh& mesh) {
  UseMaterial(colors::magenta);
  const Primitives primitives(GL_TRIANGLES);
  Array<SurfaceElement> triangles;
  for (const int i : mesh.volumeElements.Indices()) {
    const Element& element = mesh.volumeElements[i];
    // The element chosen by number is shown even if no check has marked it.
    const bool shown = element.flags.bad || element.flags.illegal || i == visParameters.drawelement;
    if (shown && !element.IsDeleted()) EmitFaces(mesh, element, triangles);
  }
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.overlapFlag && !element.IsDeleted()) EmitSurfaceElement(mesh.points, element);
  }
}

void DrawBadElementLines(const Mesh& mesh) {
  const Primitives lines(GL_LINES);
  for (const int i : mesh.volumeElements.Indices()) {
    const Element& element = mesh.volumeElements[i];
    if (element.IsDeleted()) continue;
    // Drawn for bad elements with four corners only, and always to their first node.
    if (element.flags.bad && element.NumCorners() == 4) EmitLine({}, mesh.points[element.PNum(1)]);
    // The search covers all nodes and not just the corners. The listing is printed again on each
    // call.
    if (std::ranges::count(element.Points(), visParameters.centerpoint) > 0) {
      PrintDrawnElement(i, element);
      EmitEdges(mesh.points, element);
    }
  }
}

void DrawIdentifiedPoints(const Mesh& mesh) {
  UseFlatColor(colors::red);
  const Primitives lines(GL_LINES);
  for (const IdentificationTable::Entry& pair : mesh.identificationTable.Entries()) {
    // A pair may name a point that the mesh does not have; such a pair is left out.
    if (mesh.points.InRange(pair.p1) && mesh.points.InRange(pair.p2)) {
      EmitLine(mesh.points[pair.p1], mesh.points[pair.p2]);
    }
  }
}

void DrawMeshNumbers(const Mesh& mesh) {
  if (visParameters.drawpointnumbers) DrawPointNumbers(mesh);
  if (visParameters.drawedgenumbers) {
    const NumberLabels labels;
    for (const int i : mesh.topology.edges.Indices()) {
      labels.Draw(Centroid(mesh, mesh.topology.GetEdgeVertices(i)), i);
    }
  }
  if (visParameters.drawfacenumbers) {
    const NumberLabels labels;
    for (const int i : mesh.topology.faces.Indices()) {
      labels.Draw(Centroid(mesh, mesh.topology.GetFaceVertices(i)), i);
    }
  }
  if (visParameters.drawelementnumbers) {
    // Surface elements are numbered only when the mesh has no volume elements, so the two series
    // never appear together.
    if (mesh.volumeElements.Empty()) {
      DrawElementNumbers(mesh, mesh.surfaceElements);
    } else {
      DrawElementNumbers(mesh, mesh.volumeElements);
    }
  }
}

}  // namespace kelmor
