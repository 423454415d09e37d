#include "interface/views/solution/plane_cut.h"

#include <optional>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

/// The hexahedra of hp refinement have no split of their own, and would leave holes in the picture.
/// Their six tetrahedra lie around the diagonal from corner 1 to 7, one on each side of this ring.
constexpr std::array hexahedronRing = {2, 3, 4, 8, 5, 6, 2};

/// In the element's local node numbers.
void SplitIntoTets(const Element& element, Array<Element>& tets) {
  tets.Clear();
  if (element.NumCorners() == 4) {
    tets.Append(Element(1, 2, 3, 4));
  } else if (element.type == ElementType::Hexahedron) {
    for (std::size_t i = 1; i < hexahedronRing.size(); ++i) {
      tets.Append(Element(1, hexahedronRing[i - 1], hexahedronRing[i], 7));
    }
  } else {
    element.GetTetsLocal(tets);
  }
}

/// Cuts one tetrahedron of the element, given in its local node numbers.
void CutTet(const Mesh& mesh, const Array<double>& planeValues, int number, const Element& tet,
            std::vector<CutTriangle>& triangles) {
  const Element& element = mesh.volumeElements[number];
  std::array<CutPoint, 4> cuts;
  int count = 0;
  for (const std::array<int, 2>& edge : tetEdges) {
    const int cornerA = tet.PNum(edge[0]);
    const int cornerB = tet.PNum(edge[1]);
    const int a = element.PNum(cornerA);
    const int b = element.PNum(cornerB);
    if ((planeValues[a] > 0) == (planeValues[b] > 0)) continue;

    const double lambda = planeValues[b] / (planeValues[b] - planeValues[a]);
    const Point3d position = mesh.points[b] + lambda * (mesh.points[a] - mesh.points[b]);
    cuts[count++] = {cornerA, cornerB, lambda, position};
    // In the order of `tetEdges` the first and last of four cut edges are opposite ones, so the
    // cuts form a strip.
    if (count >= 3)
      triangles.push_back({number, {cuts[count - 3], cuts[count - 2], cuts[count - 1]}});
  }
}

void Trace(const Mesh& mesh, const CutTriangle& triangle) {
  const Element& element = mesh.volumeElements[triangle.element];
  *debugOut << "cpt: ";
  for (const CutPoint& cut : triangle.corners) {
    *debugOut << element.PNum(cut.cornerA) << ", " << element.PNum(cut.cornerB) << ", "
              << cut.lambda << " - ";
  }
  *debugOut << '\n';
}

}  // namespace

std::vector<CutTriangle> GetClippingPlaneTrigs(const Mesh& mesh, const Plane& plane) {
  Array<double> planeValues;
  for (const Point3d& p : mesh.points) planeValues.Append(plane.ValueAt(p));

  std::vector<CutTriangle> triangles;
  Array<Element> tets;
  for (const int i : mesh.volumeElements.Indices()) {
    const Element& element = mesh.volumeElements[i];
    if (element.IsDeleted()) continue;
    SplitIntoTets(element, tets);
    for (const Element& tet : tets) CutTet(mesh, planeValues, i, tet, triangles);
  }
  for (const CutTriangle& triangle : triangles) Trace(mesh, triangle);
  return triangles;
}

std::vector<GridPoint> GetClippingPlaneGrid(Mesh& mesh, const Plane& plane, const Point3d& center,
                                            double radius, int steps) {
  // A planar mesh would answer with the numbers of surface elements.
  if (steps < 1 || plane.normal == Vec3d() || mesh.dimension == 2) return {};
  mesh.BuildElementSearchTree();

  const Point3d middle = center - plane.ValueAt(center) / plane.normal.Length2() * plane.normal;
  const Vec3d along = plane.normal.GetNormal();
  const Vec3d across = Cross(plane.normal.Normalized(), along);
  const double cell = radius / steps;

  std::vector<GridPoint> grid;
  for (int i = -steps; i <= steps; ++i) {
    for (int j = -steps; j <= steps; ++j) {
      const Point3d p = middle + i * cell * along + j * cell * across;
      if (const std::optional<PointLocation> place = mesh.GetElementOfPoint(p)) {
        grid.push_back({p, *place});
      }
    }
  }
  return grid;
}

}  // namespace kelmor
