/*
 * Turns a mesh into linear simplices by working on a copy. Deleted records go first, and then
 * second-order elements are cut at their middle nodes: a tetrahedron into eight, a triangle into
 * four, a segment into two. The cut is all or nothing, because a cut element beside an uncut one
 * would not match it along their common edge. If it fails, the copy is still whole, and its
 * elements are reduced to their corners before the ordinary split.
 */
#include "mesh/io/export/simplices.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

// All in local node numbers, with the orientation of the parent.
using LocalTet = std::array<int, 4>;
// The tables show the numbering of the middle nodes. In a tetrahedron 5, 6 and 7 lie between
// corner 1 and corners 2, 3 and 4, while 8, 9 and 10 lie on 2-3, 2-4 and 3-4. In a triangle 4, 5
// and 6 lie opposite corners 1, 2 and 3.
constexpr LocalTet cornerTets[] = {{1, 5, 6, 7}, {5, 2, 8, 9}, {6, 8, 3, 10}, {7, 9, 10, 4}};
constexpr std::array<int, 3> quarterTriangles[] = {{1, 6, 5}, {6, 2, 4}, {5, 4, 3}, {4, 5, 6}};

// The octahedron between the corner tetrahedra, cut around each of its three diagonals. The
// diagonal is inside the element, so the choice does not concern the neighbours.
constexpr std::array<LocalTet, 4> octahedronCuts[] = {
    {{{9, 6, 5, 7}, {9, 6, 7, 10}, {9, 6, 10, 8}, {9, 6, 8, 5}}},
    {{{10, 5, 6, 8}, {10, 5, 8, 9}, {10, 5, 9, 7}, {10, 5, 7, 6}}},
    {{{8, 7, 5, 9}, {8, 7, 9, 10}, {8, 7, 10, 6}, {8, 7, 6, 5}}},
};

Element Piece(const Element& parent, const LocalTet& local) {
  Element piece(parent.PNum(local[0]), parent.PNum(local[1]), parent.PNum(local[2]),
                parent.PNum(local[3]));
  // The index keeps a piece in the domain of its parent.
  piece.index = parent.index;
  return piece;
}

SurfaceElement Piece(const SurfaceElement& parent, const std::array<int, 3>& local) {
  SurfaceElement piece(parent.PNum(local[0]), parent.PNum(local[1]), parent.PNum(local[2]));
  piece.index = parent.index;
  return piece;
}

/// False when a piece is not positive, whichever diagonal is taken.
bool CutTet(const Element& tet, const Array<Point3d>& points, Array<Element>& pieces) {
  const auto smallest = [&](const auto& cut) {
    double volume = std::numeric_limits<double>::infinity();
    for (const LocalTet& local : cut) {
      volume = std::min(volume, Piece(tet, local).CalcVolume(points));
    }
    return volume;
  };
  // Takes the diagonal whose worst piece is largest: with smallest volumes of 0.1, -0.2 and 0.3
  // the third wins. The corner tetrahedra are the same for every diagonal, so they play no part in
  // the choice but can still fail the test below.
  const auto& best =
      *std::max_element(std::begin(octahedronCuts), std::end(octahedronCuts),
                        [&](const auto& a, const auto& b) { return smallest(a) < smallest(b); });
  for (const LocalTet& local : cornerTets) pieces.Append(Piece(tet, local));
  for (const LocalTet& local : best) pieces.Append(Piece(tet, local));
  return smallest(cornerTets) > 0 && smallest(best) > 0;
}

/// False when a piece faces the other way than the whole.
bool CutTriangle(const SurfaceElement& triangle, const Array<Point3d>& points,
                 Array<SurfaceElement>& pieces) {
  const auto normal = [&](const SurfaceElement& t) {
    return Cross(points[t.PNum(2)] - points[t.PNum(1)], points[t.PNum(3)] - points[t.PNum(1)]);
  };
  for (const auto& local : quarterTriangles) {
    pieces.Append(Piece(triangle, local));
    // The reference is the flat triangle through the corners. A zero product, from a collapsed
    // piece or one at a right angle to it, also counts as failure.
    if (normal(pieces.Last()) * normal(triangle) <= 0) return false;
  }
  return true;
}

/// False, with the mesh unchanged, when the pieces would not make a valid mesh.
bool CutAtMiddleNodes(Mesh& mesh) {
  // Pieces gather in local arrays, since a failure may come after some have been appended. The
  // mesh is first touched when both loops have passed.
  Array<Element> tets;
  for (const Element& element : mesh.volumeElements) {
    if (element.type != ElementType::Tet10 || !CutTet(element, mesh.points, tets)) return false;
  }
  Array<SurfaceElement> triangles;
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.np != 6 || !CutTriangle(element, mesh.points, triangles)) return false;
  }
  mesh.volumeElements = std::move(tets);
  mesh.surfaceElements = std::move(triangles);

  for (const int i : mesh.segments.Indices()) {
    const int middle = std::exchange(mesh.segments[i].middle, 0);
    if (middle == 0) continue;
    // Copied after the middle is cleared and before p2 changes. A segment 3-8 with middle 20
    // becomes 3-20 and 20-8, and neither half can be cut again.
    Segment secondHalf = mesh.segments[i];
    mesh.segments[i].p2 = secondHalf.p1 = middle;
    mesh.segments.Append(secondHalf);
  }
  return true;
}

void ReduceToCorners(Mesh& mesh) {
  for (Element& element : mesh.volumeElements) element.SetNP(element.NumCorners());
  for (SurfaceElement& element : mesh.surfaceElements) element.np = element.NumCorners();
  for (Segment& segment : mesh.segments) segment.middle = 0;
  mesh.Compress();
}

bool HasMiddleNodes(const Mesh& mesh) {
  const auto secondOrder = [](const auto& element) { return element.np != element.NumCorners(); };
  return std::any_of(mesh.volumeElements.begin(), mesh.volumeElements.end(), secondOrder) ||
         std::any_of(mesh.surfaceElements.begin(), mesh.surfaceElements.end(), secondOrder);
}

}  // namespace

Mesh SplitIntoSimplices(const Mesh& mesh) {
  Mesh copy = mesh;
  const auto deleted = [](const auto& record) { return record.IsDeleted(); };
  // A deleted record left in place could be of another type and make the cut fail for the whole
  // mesh.
  copy.volumeElements.DeleteIf(deleted);
  copy.surfaceElements.DeleteIf(deleted);
  copy.segments.DeleteIf(deleted);

  if (HasMiddleNodes(copy)) {
    if (CutAtMiddleNodes(copy)) return copy;
    PrintWarning("the second-order elements are exported without their middle nodes");
    ReduceToCorners(copy);
  }
  // The call stays outside the assert, which disappears with its argument when NDEBUG is defined.
  [[maybe_unused]] const bool isSplit = copy.Split2Tets();
  assert(isSplit && "the formats that need simplices refuse hexahedra before");
  return copy;
}

}  // namespace kelmor
