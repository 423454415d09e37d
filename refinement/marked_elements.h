#pragma once

#include <array>
#include <cstdint>

#include "mesh/mesh.h"

// The elements of a mesh under bisection, each with the edge at which it will be cut next. Local
// vertex numbers count from 0 here.

namespace kelmor {

/// Every face has a refinement edge, and the element's own is that of both faces beside it. Two
/// neighbours agree on their common face, so they cut it alike.
struct MarkedTet {
  IndexPair RefinementEdge() const { return {points[edge[0]], points[edge[1]]}; }

  std::array<int, 4> points{};
  int material = 0;
  std::array<std::uint8_t, 2> edge{};
  /// For the face opposite each vertex: its vertex opposite its refinement edge.
  std::array<std::uint8_t, 4> faceVertices{};
  /// Set in the children of an unflagged parent whose refinement edges lie in one plane.
  bool flagged = false;
  bool marked = false;  ///< To be cut in the next pass.
};

/// A prism, collapsed or not, or a triangle. A prism is cut through both its triangles alike.
template <typename Record>
struct MarkedByVertex {
  /// The ends of the refinement edge.
  int First() const { return vertex == 0 ? 1 : 0; }
  int Second() const { return 3 - vertex - First(); }

  Record element;
  int vertex = 0;  ///< Opposite the refinement edge.
  bool marked = false;
};
using MarkedPrism = MarkedByVertex<Element>;
using MarkedTrig = MarkedByVertex<SurfaceElement>;

/// The side of a prism, collapsed or not. It is always cut across its edges (1, 2) and (4, 3).
struct MarkedQuad {
  SurfaceElement element;
  bool marked = false;
};

struct MarkedElements {
  Array<MarkedTet> markedTets;
  Array<MarkedPrism> markedPrisms;
  Array<MarkedTrig> markedTrigs;
  Array<MarkedQuad> markedQuads;
};

/// The elements of a mesh without hexahedra, each with its longest edge to be cut first.
MarkedElements DefineMarkedElements(const Mesh& mesh);

/// Replaces the mesh's elements by these; collapsed prisms and quadrilaterals become what they are.
void RebuildElements(const MarkedElements& elements, Mesh& mesh);

/// The halves of a tetrahedron whose refinement edge has the new point in it.
std::array<MarkedTet, 2> BisectMarkedTet(const MarkedTet& tet, int point);

}  // namespace kelmor
