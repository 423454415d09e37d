/*
 * Builds small surface and volume meshes on an integer grid, where three integers identify a node
 * and a placement function turns them into coordinates. Walls and cells that name the same node
 * get the same point, so they fit together without a search for coincident points.
 * GridBuilder::Finish derives the segments from the surface elements, so it has to come after the
 * last of these. Middle nodes are added after that, because segments get them too.
 */
#include "tests/support/shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace kelmor {
namespace {

using Node = std::array<int, 3>;
using DomainOf = std::function<int(int, int, int)>;

// The axis wraps round, so axis + 1 and axis + 2 are the other two directions in right-handed
// order.
Node Step(Node node, int axis, int by = 1) {
  node[axis % 3] += by;
  return node;
}

/// Builds a mesh whose points are named by grid nodes, and made when they are first used.
class GridBuilder {
public:
  explicit GridBuilder(std::function<Point3d(const Node&)> placement)
      : place(std::move(placement)) {}

  int Point(const Node& node) {
    // A new entry starts at 0, which marks a node without a point; this relies on point numbers
    // starting at 1.
    int& number = numbers[node];
    if (number == 0) number = mesh.AddPoint(place(node));
    return number;
  }

  void AddTriangle(int face, const Node& a, const Node& b, const Node& c) {
    Add(face, {Point(a), Point(b), Point(c)});
  }

  /// Triangles meet on the diagonal a-c.
  void AddSquare(int face, const std::array<Node, 4>& corners, Cells cells) {
    const auto& [a, b, c, d] = corners;
    if (cells == Cells::Quads) return Add(face, {Point(a), Point(b), Point(c), Point(d)});
    AddTriangle(face, a, b, c);
    AddTriangle(face, a, c, d);
  }

  /// Gives each element a segment on each edge that it does not share with one of its own face.
  Mesh Finish() {
    // Lists, for each undirected edge, the face of every element along it. An edge with {1, 1}
    // lies inside face 1 and gets no segment, {1, 2} gets one from each side, and {1}, on the rim
    // of an open surface, gets one.
    std::map<std::array<int, 2>, std::vector<int>> facesAlong;
    for (const SurfaceElement& element : mesh.surfaceElements) {
      for (const IndexPair edge : element.Edges()) {
        facesAlong[{edge.Sorted().i1, edge.Sorted().i2}].push_back(element.index);
      }
    }
    for (const SurfaceElement& element : mesh.surfaceElements) {
      for (const IndexPair edge : element.Edges()) {
        const std::vector<int>& faces = facesAlong[{edge.Sorted().i1, edge.Sorted().i2}];
        if (std::count(faces.begin(), faces.end(), element.index) == 1) {
          AddSegment(edge, element.index, faces);
        }
      }
    }
    return std::move(mesh);
  }

  Mesh mesh;

private:
  void Add(int face, SurfaceElement element) {
    element.index = face;
    std::fill_n(element.geominfo.begin(), element.np, 1);
    mesh.AddSurfaceElement(element);
  }

  void AddSegment(const IndexPair& edge, int face, const std::vector<int>& faces) {
    Segment segment;
    segment.p1 = edge.i1;
    segment.p2 = edge.i2;
    segment.si = face;
    segment.domin = mesh.faceDescriptors[face].domin;
    segment.domout = mesh.faceDescriptors[face].domout;
    segment.geominfo1 = segment.geominfo2 = 1;
    segment.surfnr1 = *std::min_element(faces.begin(), faces.end());
    segment.surfnr2 = *std::max_element(faces.begin(), faces.end());
    // Used only if the pair of faces is new: the first pair gets 1, and the opposite segment then
    // finds the same number. Separate edges between the same two faces share a number.
    const int next = static_cast<int>(edgeNumbers.size()) + 1;
    segment.edgenr =
        edgeNumbers.try_emplace({segment.surfnr1, segment.surfnr2}, next).first->second;
    segment.egi1.edgenr = segment.egi2.edgenr = segment.edgenr;
    mesh.AddSegment(segment);
  }

  std::function<Point3d(const Node&)> place;
  std::map<Node, int> numbers;
  std::map<std::array<int, 2>, int> edgeNumbers;
};

// The last node is included, so the cell counts visit every node, and one less visits the low
// corner of every cell.
template <typename Visitor>
void ForEachNode(const Node& last, Visitor visit) {
  for (int i = 0; i <= last[0]; ++i) {
    for (int j = 0; j <= last[1]; ++j) {
      for (int k = 0; k <= last[2]; ++k) visit(Node{i, j, k});
    }
  }
}

GridBuilder BoxGrid(const Node& counts, const Vec3d& size) {
  // Captures copies, because the function outlives the arguments of BoxGrid.
  return GridBuilder([=](const Node& node) {
    return Point3d(size.x * node[0] / counts[0], size.y * node[1] / counts[1],
                   size.z * node[2] / counts[2]);
  });
}

/// One face for each plane and pair of domains. Triangles meet on the diagonal from the lowest node
/// of their square to the highest. `cellsAcross[axis]` is for the planes normal to that axis.
void AddVoxelWalls(GridBuilder& grid, const Node& counts, const DomainOf& domainOf,
                   const std::array<Cells, 3>& cellsAcross) {
  // Cells beyond the grid count as empty, so the outer walls need no case of their own.
  const auto domainAt = [&](const Node& cell) {
    for (int axis = 0; axis < 3; ++axis) {
      if (cell[axis] < 0 || cell[axis] >= counts[axis]) return 0;
    }
    return domainOf(cell[0], cell[1], cell[2]);
  };
  std::map<std::array<int, 4>, int> faces;
  ForEachNode(counts, [&](const Node& node) {
    for (int axis = 0; axis < 3; ++axis) {
      int inside = domainAt(Step(node, axis, -1));
      int outside = domainAt(node);
      if (inside == outside) continue;
      // Coplanar walls between the same two domains share a face even where they do not touch. A
      // box has 6 keys; two boxes side by side have 11, 5 outer ones each and the wall between.
      int& face = faces[{axis, node[axis], inside, outside}];
      std::array<Node, 4> square = {node, Step(node, axis + 1),
                                    Step(Step(node, axis + 1), axis + 2), Step(node, axis + 2)};
      // The square's normal points along the axis, out of the inside cell. If that cell is empty,
      // the domains change places and the square is turned over. Exchanging corners 1 and 3 keeps
      // the diagonal, which must match the cuts in FillCell.
      if (inside == 0) {
        std::swap(inside, outside);
        std::swap(square[1], square[3]);
      }
      if (face == 0) {
        // The lookup above has already added the key, so the first face gets number 1.
        face = grid.mesh.AddFaceDescriptor({static_cast<int>(faces.size()), inside, outside, 0});
      }
      grid.AddSquare(face, square, cellsAcross[axis]);
    }
  });
}

int Everywhere(int /*i*/, int /*j*/, int /*k*/) { return 1; }

void AddElement(Mesh& mesh, const std::vector<int>& nodes) {
  Element element(static_cast<int>(nodes.size()));
  std::copy(nodes.begin(), nodes.end(), element.pnum.begin());
  element.index = 1;
  mesh.AddVolumeElement(element);
}

void FillCell(GridBuilder& grid, const Node& low, ElementType type) {
  // Bits 0, 1 and 2 of a corner say that it is the far one in x, y and z.
  std::array<int, 8> p{};
  // Corner 5 is 1 + 4, so it lies at low + (1, 0, 1).
  for (int c = 0; c < 8; ++c)
    p[c] = grid.Point({low[0] + c % 2, low[1] + c / 2 % 2, low[2] + c / 4});
  Mesh& mesh = grid.mesh;

  // In each type the first face listed has its normal pointing out of the element. Prisms split
  // the cell along the upright plane through p[0] and p[7].
  if (type == ElementType::Prism) {
    AddElement(mesh, {p[0], p[3], p[1], p[4], p[7], p[5]});
    AddElement(mesh, {p[0], p[2], p[3], p[4], p[6], p[7]});
  } else if (type == ElementType::Hexahedron) {
    AddElement(mesh, {p[0], p[2], p[3], p[1], p[4], p[6], p[7], p[5]});
  } else if (type == ElementType::Pyramid) {
    constexpr int outwardFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const int centre = mesh.AddPoint(Center(mesh.points[p[0]], mesh.points[p[7]]));
    for (const auto& [a, b, c, d] : outwardFaces)
      AddElement(mesh, {p[a], p[b], p[c], p[d], centre});
  } else {
    // The six corners off the diagonal from p[0] to p[7], each a cell edge from the next, with the
    // first repeated to close the ring. Each neighbouring pair forms a tetrahedron with that
    // diagonal.
    constexpr int roundDiagonal[] = {1, 5, 4, 6, 2, 3, 1};
    for (int k = 0; k < 6; ++k) {
      AddElement(mesh, {p[0], p[roundDiagonal[k]], p[roundDiagonal[k + 1]], p[7]});
    }
  }
}

void AddMiddleNodes(Mesh& mesh) {
  std::map<IndexPair, int> middles;
  const auto middle = [&](int a, int b) {
    // Sorting the pair lets all elements and segments on an edge share one middle node, whichever
    // way they run along it.
    int& point = middles[IndexPair(a, b).Sorted()];
    if (point == 0) point = mesh.AddPoint(Center(mesh.points[a], mesh.points[b]));
    return point;
  };
  const auto extend = [&](auto& element, const auto& edges) {
    for (const auto& [a, b] : edges)
      element.pnum[element.np++] = middle(element.PNum(a), element.PNum(b));
  };
  for (Element& element : mesh.volumeElements) {
    extend(element, tetEdges);
    element.type = ElementType::Tet10;
  }
  for (SurfaceElement& element : mesh.surfaceElements) extend(element, triangleEdges);
  for (Segment& segment : mesh.segments) segment.middle = middle(segment.p1, segment.p2);
}

}  // namespace

Mesh VoxelSurface(const std::array<int, 3>& cellCounts, const Vec3d& size, const DomainOf& domainOf,
                  Cells cells) {
  GridBuilder grid = BoxGrid(cellCounts, size);
  AddVoxelWalls(grid, cellCounts, domainOf, {cells, cells, cells});
  return grid.Finish();
}

Mesh BoxSurface(int n, const Vec3d& size, Cells cells) {
  return VoxelSurface({n, n, n}, size, Everywhere, cells);
}

Mesh LShapeSurface(int n) {
  return VoxelSurface({2 * n, 2 * n, n}, {2, 2, 1},
                      [n](int i, int j, int /*k*/) { return i < n || j < n ? 1 : 0; });
}

Mesh HollowBoxSurface(int n) {
  return VoxelSurface({3 * n, 3 * n, 3 * n}, {3, 3, 3}, [n](int i, int j, int k) {
    return i / n == 1 && j / n == 1 && k / n == 1 ? 0 : 1;
  });
}

Mesh TwoBoxesSurface(int n) {
  return VoxelSurface({2 * n, n, n}, {2, 1, 1},
                      [n](int i, int /*j*/, int /*k*/) { return 1 + i / n; });
}

Mesh BallSurface(int n, double radius) {
  // The nodes are those of an octahedron; the sine evens out their spacing on the sphere.
  GridBuilder grid([=](const Node& node) {
    const auto spread = [n](int i) { return std::sin(std::numbers::pi / 2 * i / n); };
    return Point3d(radius * Vec3d(spread(node[0]), spread(node[1]), spread(node[2])).Normalized());
  });
  const int face = grid.mesh.AddFaceDescriptor({1, 1, 0, 0});
  for (int octant = 0; octant < 8; ++octant) {
    const Node sign = {octant & 1 ? -1 : 1, octant & 2 ? -1 : 1, octant & 4 ? -1 : 1};
    const auto at = [&](int i, int j) {
      // The absolute values add up to n. A zero stays 0 under either sign, so octants share the
      // nodes on their common border and the sphere closes.
      return Node{sign[0] * i, sign[1] * j, sign[2] * (n - i - j)};
    };
    const auto add = [&](const Node& a, const Node& b, const Node& c) {
      // An odd number of sign changes mirrors the octant, so two corners are exchanged to keep the
      // normal outward.
      const bool isMirrored = sign[0] * sign[1] * sign[2] < 0;
      grid.AddTriangle(face, a, isMirrored ? c : b, isMirrored ? b : c);
    };
    for (int i = 0; i < n; ++i) {
      for (int j = 0; i + j < n; ++j) {
        add(at(i, j), at(i + 1, j), at(i, j + 1));
        if (i + j + 1 < n) add(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
      }
    }
  }
  return grid.Finish();
}

Mesh TorusSurface(int n) {
  constexpr double tubeRadius = 0.4;
  // The unit circle is 2.5 times as long as the tube is round, which keeps the cells roughly
  // square; n = 3 gives 7 rings.
  const int rings = 5 * n / 2;
  GridBuilder grid([=](const Node& node) {
    const double along = 2 * std::numbers::pi * node[0] / rings;
    const double round = 2 * std::numbers::pi * node[1] / n;
    const double r = 1 + tubeRadius * std::cos(round);
    return Point3d(r * std::cos(along), r * std::sin(along), tubeRadius * std::sin(round));
  });
  const int face = grid.mesh.AddFaceDescriptor({1, 1, 0, 0});
  ForEachNode({rings - 1, n - 1, 0}, [&](const Node& node) {
    // The remainder joins the last ring and row to the first, so no seam is left.
    const auto at = [&](int i, int j) { return Node{(node[0] + i) % rings, (node[1] + j) % n, 0}; };
    grid.AddSquare(face, {at(0, 0), at(1, 0), at(1, 1), at(0, 1)}, Cells::Triangles);
  });
  return grid.Finish();
}

Mesh TetSurface() {
  GridBuilder grid = BoxGrid({1, 1, 1}, {1, 1, 1});
  const Node origin{};
  for (int axis = 0; axis < 3; ++axis) {
    // Axis 0 gives the triangle in z = 0; going to y before x points its normal down, out of the
    // solid.
    grid.AddTriangle(grid.mesh.AddFaceDescriptor({axis + 1, 1, 0, 0}), origin,
                     Step(origin, axis + 1), Step(origin, axis));
  }
  grid.AddTriangle(grid.mesh.AddFaceDescriptor({4, 1, 0, 0}), {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  return grid.Finish();
}

Mesh BoxVolumeMesh(int n, ElementType type) {
  const bool quadEnds = type == ElementType::Pyramid || type == ElementType::Hexahedron;
  const Cells ends = quadEnds ? Cells::Quads : Cells::Triangles;
  // The walls must have the shape of the element faces behind them: prisms show triangles at the z
  // ends and quads on the sides.
  const Cells sides = type == ElementType::Prism ? Cells::Quads : ends;
  GridBuilder grid = BoxGrid({n, n, n}, {1, 1, 1});
  AddVoxelWalls(grid, {n, n, n}, Everywhere, {sides, sides, ends});
  ForEachNode({n - 1, n - 1, n - 1}, [&](const Node& low) { FillCell(grid, low, type); });
  Mesh mesh = grid.Finish();
  if (type == ElementType::Tet10) AddMiddleNodes(mesh);
  return mesh;
}

Mesh VoxelVolumeMesh(const std::array<int, 3>& cellCounts, const Vec3d& size,
                     const DomainOf& domainOf) {
  GridBuilder grid = BoxGrid(cellCounts, size);
  AddVoxelWalls(grid, cellCounts, domainOf, {Cells::Triangles, Cells::Triangles, Cells::Triangles});
  ForEachNode({cellCounts[0] - 1, cellCounts[1] - 1, cellCounts[2] - 1}, [&](const Node& low) {
    const int domain = domainOf(low[0], low[1], low[2]);
    if (domain == 0) return;
    Array<Element>& elements = grid.mesh.volumeElements;
    // FillCell puts its elements in domain 1, so the new ones are relabelled: with 12 before, they
    // are 13 to 18.
    const int first = elements.Size() + 1;
    FillCell(grid, low, ElementType::Tet);
    for (const int i : IndexRange(first, elements.Size())) elements[i].index = domain;
  });
  return grid.Finish();
}

Mesh SquareMesh(int n, Cells cells) {
  GridBuilder grid = BoxGrid({n, n, 1}, {1, 1, 1});
  grid.mesh.dimension = 2;
  const int face = grid.mesh.AddFaceDescriptor({1, 0, 0, 0});
  ForEachNode({n - 1, n - 1, 0}, [&](const Node& low) {
    // Each rim edge belongs to one element, so Finish gives 4 n segments, with domain 1 inside and
    // 0 outside.
    grid.AddSquare(face, {low, Step(low, 0), Step(Step(low, 0), 1), Step(low, 1)}, cells);
  });
  return grid.Finish();
}

}  // namespace kelmor
