#pragma once

#include <initializer_list>
#include <string_view>

#include "mesh/mesh.h"

namespace kelmor {

/// Whether every element is of one of these kinds. If not, prints an error that names the
/// operation, the kinds it cannot handle and then the consequence, which begins with its own
/// punctuation.
[[nodiscard]] bool CanHandle(std::string_view operation, const Mesh& mesh,
                             std::initializer_list<ElementType> kinds,
                             std::string_view consequence = {});

/// Removes the deleted records that a stopped job leaves behind. Points keep their numbers.
void DropDeletedRecords(Mesh& mesh);

/// Whether the list of the numbers 1 to 4 is an even permutation, and so keeps the orientation of a
/// tetrahedron.
constexpr bool IsEvenPermutation(int a, int b, int c, int d) {
  return (b - a) * (c - a) * (d - a) * (c - b) * (d - b) * (d - c) > 0;
}

/// The same tetrahedron, equally oriented, with its nodes i and j as the first two.
Element WithEdgeFirst(const Element& tet, int i, int j);

/// An element seen as a prism, some of whose vertical edges (k, k + 3) are collapsed to a point.
/// The edges that stay are (1, 2) of a tetrahedron, and (1, 4) and (2, 3) of a pyramid.
Element AsPrism(const Element& element);

/// The same pyramid with its base turned by one corner, so that `AsPrism` takes the other two base
/// edges for the vertical ones.
Element TurnedPyramid(const Element& pyramid);

/// A triangle as the quadrilateral (b, c, c, a), where (a, b) is its edge from corner i. As with
/// any side of a prism, the vertical edges are then (1, 4) and (2, 3).
SurfaceElement AsPrismSide(const SurfaceElement& triangle, int i);

/// The same quadrilateral, starting at its second corner.
SurfaceElement TurnedQuad(const SurfaceElement& quad);

/// The element of these local nodes of the parent, with its material or face and geometry infos.
Element SubElement(const Element& parent, std::initializer_list<int> nodes);
SurfaceElement SubElement(const SurfaceElement& parent, std::initializer_list<int> nodes);

}  // namespace kelmor
