#include "stl/topology/flat_triangles.h"

#include <algorithm>

namespace kelmor {
namespace {

/// The neighbours of a triangle, from across its longest side to across its shortest.
std::array<int, 3> NeighboursBySideLength(const STLTopology& surface, int trig) {
  const auto length2 = [&](const STLSide& side) {
    return Dist2(surface.points[side.from], surface.points[side.to]);
  };
  std::array<STLSide, 3> sides = surface.triangles[trig].Sides();
  std::stable_sort(sides.begin(), sides.end(),
                   [&](const STLSide& a, const STLSide& b) { return length2(a) > length2(b); });
  return {sides[0].neighbour, sides[1].neighbour, sides[2].neighbour};
}

}  // namespace

void LendNormalsToFlatTriangles(STLTopology& surface) {
  Array<char> isWaiting(surface.triangles.Size());
  for (const int trig : surface.triangles.Indices()) {
    const STLTriangle& triangle = surface.triangles[trig];
    isWaiting[trig] = triangle.HeightOnLongestSide(surface.points) <= surface.pointtol ? 1 : 0;
  }

  // Flat triangles may lie stacked, so a normal is handed on. Only where two of them share their
  // longest side does it have to come across a shorter one.
  Array<int> lenders;
  for (const int sidesToAsk : {1, 3}) {
    for (const int trig : surface.triangles.Indices()) {
      if (isWaiting[trig] == 0) lenders.Append(trig);
    }
    while (!lenders.Empty()) {
      const int lender = lenders.Last();
      lenders.DeleteLast();
      for (const int trig : surface.triangles[lender].neighbours) {
        if (isWaiting[trig] == 0) continue;
        const std::array<int, 3> asked = NeighboursBySideLength(surface, trig);
        if (std::count(asked.begin(), asked.begin() + sidesToAsk, lender) == 0) continue;
        surface.triangles[trig].normal = surface.triangles[lender].normal;
        isWaiting[trig] = 0;
        lenders.Append(trig);
      }
    }
  }
}

}  // namespace kelmor
