#pragma once

#include <array>
#include <bit>

#include "foundation/containers/index_keys.h"
#include "mesh/element.h"
#include "mesh/tet_badness.h"

namespace kelmor {

/// The point numbers of a tetrahedron.
using Tet = std::array<int, 4>;

inline bool IsLiveTet(const Element& element) { return element.IsTet() && !element.IsDeleted(); }

inline Tet TetOf(const Element& element) {
  return {element.pnum[0], element.pnum[1], element.pnum[2], element.pnum[3]};
}

/// The corners of a tetrahedron in one register, to be compared without branches.
using TetLanes = int __attribute__((vector_size(sizeof(Tet))));

inline TetLanes LanesOf(const Tet& tet) { return std::bit_cast<TetLanes>(tet); }

/// The bitwise or of the four lanes.
inline int Union(TetLanes lanes) {
  lanes |= __builtin_shufflevector(lanes, lanes, 2, 3, 0, 1);
  lanes |= __builtin_shufflevector(lanes, lanes, 1, 0, 3, 2);
  return lanes[0];
}

inline bool Holds(const Tet& tet, int point) { return (Union(LanesOf(tet) == point) & 1) != 0; }

inline Tet Substituted(Tet tet, int from, int to) {
  for (int& point : tet) point = point == from ? to : point;
  return tet;
}

/// Edge k, from 0 to 5, with the smaller point first.
inline IndexPair EdgeOf(const Tet& tet, int k) {
  return IndexPair(tet[tetEdges[k][0] - 1], tet[tetEdges[k][1] - 1]).Sorted();
}

/// The face opposite corner k, from 0 to 3; its normal points inwards.
inline IndexTriple OppositeFace(const Tet& tet, int k) {
  return {tet[tetFaces[k][0] - 1], tet[tetFaces[k][1] - 1], tet[tetFaces[k][2] - 1]};
}

[[gnu::always_inline]] inline Double2 BadnessOfTwo(const Array<Point3d>& points, const Tet& one,
                                                   const Tet& other) {
  return CalcTetBadness({points[one[0]], points[other[0]]}, {points[one[1]], points[other[1]]},
                        {points[one[2]], points[other[2]]}, {points[one[3]], points[other[3]]});
}

}  // namespace kelmor
