#pragma once

#include <array>
#include <cstdint>

namespace kelmor {

enum class ElementType : std::uint8_t {
  Segment = 1,
  Segment3 = 2,
  Triangle = 10,
  Quadrilateral = 11,
  Triangle6 = 12,
  Tet = 20,
  Pyramid = 21,
  Prism = 22,
  Tet10 = 23,
  Hexahedron = 24,
};

// The tables hold local node numbers, counted from 1 as `PNum` takes them.

/// Face i of a tetrahedron lies opposite node i; its right-hand normal points into the element.
inline constexpr std::array<std::array<int, 3>, 4> tetFaces = {
    {{2, 3, 4}, {3, 1, 4}, {1, 2, 4}, {2, 1, 3}}};

/// The edges of a tetrahedron, in the order of the middle nodes 5 to 10 of a ten-node one.
inline constexpr std::array<std::array<int, 2>, 6> tetEdges = {
    {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}};

/// The edges of a triangle, in the order of the middle nodes 4 to 6 of a six-node one.
inline constexpr std::array<std::array<int, 2>, 3> triangleEdges = {{{2, 3}, {1, 3}, {1, 2}}};

/// A point of the reference element and its weight.
template <typename Point>
struct IntegrationPoint {
  Point point;
  double weight = 0;
};

/// The Jacobian badness of an inverted element is this much for each inverted integration point,
/// divided by the number of integration points.
inline constexpr double invertedJacobianBadness = 1e12;

/// A badness with its derivative as one node moves: a number for a given direction, or a gradient.
template <typename Derivative>
struct BadnessWith {
  double badness = 0;
  Derivative derivative{};
};

}  // namespace kelmor
