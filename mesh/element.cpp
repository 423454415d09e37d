/*
 * Describes the kinds of volume element by constant tables, and answers from them what an
 * element's faces, splits, reference nodes and drawn triangles are. KindWith finds the row by node
 * count; where the row or its table is missing, the methods that fill an array leave it empty. The
 * tables hold local node numbers counted from 1, and PNum turns these into the mesh's point
 * numbers, as GetFace and GetTets do.
 */
#include "mesh/element.h"

#include <cassert>
#include <ostream>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

using Triangle = std::array<int, 3>;
using Face = std::array<int, 4>;  // the fourth node of a triangle is 0
using Tet = std::array<int, 4>;

// On the reference nodes the right-hand normals of these faces point outwards. A correctly
// oriented element is the mirror image of the reference one, so there they point inwards.
constexpr Face pyramidFaces[] = {{1, 4, 3, 2}, {1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}};
constexpr Face prismFaces[] = {{1, 3, 2}, {4, 5, 6}, {1, 2, 5, 4}, {2, 3, 6, 5}, {3, 1, 4, 6}};

constexpr Tet tetSplit[] = {{1, 2, 3, 4}};
constexpr Tet pyramidSplit[] = {{1, 2, 3, 5}, {1, 3, 4, 5}};
// The side faces are cut along 2-4, 3-5 and 3-4, and each piece has a third of the reference
// prism's volume.
constexpr Tet prismSplit[] = {{1, 2, 3, 4}, {4, 2, 3, 5}, {6, 5, 4, 3}};
// Four pieces take the corners, and the octahedron left between the middle nodes is cut into four
// around its diagonal from 6 to 9.
constexpr Tet tet10Split[] = {{1, 5, 6, 7}, {5, 2, 8, 9}, {6, 8, 3, 10}, {7, 9, 10, 4},
                              {5, 6, 7, 9}, {5, 6, 9, 8}, {6, 7, 9, 10}, {6, 8, 10, 9}};

constexpr Point3d tetNodes[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr Point3d pyramidNodes[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr Point3d prismNodes[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
constexpr Point3d tet10Nodes[] = {{0, 0, 0},     {1, 0, 0},    {0, 1, 0},   {0, 0, 1},
                                  {0.5, 0, 0},   {0, 0.5, 0},  {0, 0, 0.5}, {0.5, 0.5, 0},
                                  {0.5, 0, 0.5}, {0, 0.5, 0.5}};

constexpr Triangle pyramidDrawing[] = {{1, 3, 2}, {1, 4, 3}, {1, 2, 5},
                                       {2, 3, 5}, {3, 4, 5}, {4, 1, 5}};
constexpr Triangle prismDrawing[] = {{1, 3, 2}, {4, 5, 6}};
constexpr Triangle tet10Drawing[] = {{2, 8, 9}, {3, 10, 8}, {4, 9, 10}, {9, 8, 10},
                                     {3, 1, 4}, {1, 2, 4},  {2, 1, 3}};

struct Kind {
  int np = 0;
  ElementType type = ElementType::Tet;
  std::span<const Tet> split;
  std::span<const Point3d> nodes;
  std::span<const Triangle> drawing;
};

constexpr Kind kinds[] = {
    {4, ElementType::Tet, tetSplit, tetNodes, tetFaces},
    {5, ElementType::Pyramid, pyramidSplit, pyramidNodes, pyramidDrawing},
    {6, ElementType::Prism, prismSplit, prismNodes, prismDrawing},
    {8, ElementType::Hexahedron, {}, {}, {}},
    {10, ElementType::Tet10, tet10Split, tet10Nodes, tet10Drawing},
};

/// An unknown node count gives a kind without nodes and tables.
Kind KindWith(int np) {
  for (const Kind& kind : kinds) {
    if (kind.np == np) return kind;
  }
  return {};
}

}  // namespace

Element::Element(int nodeCount) {
  // With 7 nodes, np becomes 7 while the type stays the default Tet, and the count is reported.
  SetNP(nodeCount);
  if (KindWith(np).np == 0) {
    *errorOut << "Element::Element: unknown element with " << np << " points\n";
  }
}

void Element::SetNP(int nodeCount) {
  // Points() spans np entries of pnum, which has room for maxNodes.
  assert(nodeCount >= 0 && nodeCount <= maxNodes);
  np = nodeCount;
  if (const Kind kind = KindWith(np); kind.np != 0) type = kind.type;
}

Box3d Element::GetBox(const Array<Point3d>& points) const {
  Box3d box(points[PNum(1)], points[PNum(2)], points[PNum(3)]);
  box.AddPoint(points[PNum(4)]);
  return box;
}

int Element::NumFaces() const {
  if (NumCorners() == 4) return 4;
  return np == 5 || np == 6 ? 5 : 0;
}

SurfaceElement Element::GetFace(int i) const {
  assert(i >= 1 && i <= NumFaces());
  // A ten-node tetrahedron comes this way too, and its faces leave out the middle nodes.
  if (NumCorners() == 4) {
    const Triangle& face = tetFaces[i - 1];
    return {PNum(face[0]), PNum(face[1]), PNum(face[2])};
  }
  const Face& face = (np == 5 ? pyramidFaces : prismFaces)[i - 1];
  if (face[3] == 0) return {PNum(face[0]), PNum(face[1]), PNum(face[2])};
  return {PNum(face[0]), PNum(face[1]), PNum(face[2]), PNum(face[3])};
}

void Element::GetTetsLocal(Array<Element>& out) const {
  out.Clear();
  // The pieces are new elements with index 0 and default flags; this element's material is not
  // passed on.
  for (const Tet& tet : KindWith(np).split) out.Append({tet[0], tet[1], tet[2], tet[3]});
  if (out.Empty()) *errorOut << "GetTetsLocal not implemented for el with " << np << " nodes\n";
}

void Element::GetTets(Array<Element>& out) const {
  GetTetsLocal(out);
  for (Element& tet : out) {
    // A pyramid with points 10, 20, 30, 40 and 50 has its second piece turned from 1, 3, 4, 5 into
    // 10, 30, 40, 50.
    for (int& node : tet.Points()) node = PNum(node);
  }
}

void Element::GetNodesLocal(Array<Point3d>& out) const {
  out.Clear();
  for (const Point3d& node : KindWith(np).nodes) out.Append(node);
  if (out.Empty()) {
    OutputMessage(
        Join("GetNodesLocal not impelemented for element ", static_cast<int>(type), "\n"));
  }
}

void Element::GetSurfaceTriangles(Array<SurfaceElement>& out) const {
  out.Clear();
  // A kind without triangles gives an empty result here without a message.
  for (const Triangle& nodes : KindWith(np).drawing) out.Append({nodes[0], nodes[1], nodes[2]});
}

void Element::Print(std::ostream& out) const {
  out << np << " Points: ";
  for (const int point : Points()) out << point << " \n";
}

void PrintElement(std::ostream& out, const Element& element) {
  out << "np = " << element.np;
  for (const int point : element.Points()) out << ' ' << point;
}

std::ostream& operator<<(std::ostream& out, const Element& element) {
  PrintElement(out, element);
  return out;
}

}  // namespace kelmor
