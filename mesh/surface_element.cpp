/*
 * Renumbers a surface element in place to turn its orientation or change its leading corner, and
 * gives its box and printed form. The reordering methods differ in what moves along with the
 * points.
 */
#include "mesh/surface_element.h"

#include <algorithm>
#include <ostream>
#include <utility>

namespace kelmor {

void SurfaceElement::Invert() {
  if (np == 3) std::swap(PNum(2), PNum(3));
  // Points 1 2 3 4 become 4 3 2 1, so the leading corner changes here, unlike in `Reverse`.
  if (np == 4) std::reverse(pnum.begin(), pnum.begin() + 4);
}

void SurfaceElement::Reverse() {
  const auto exchange = [this](int i, int j) {
    std::swap(PNum(i), PNum(j));
    std::swap(GeomInfo(i), GeomInfo(j));
  };
  exchange(2, NumCorners());
  // Middle node 3 + i lies opposite corner i, and follows it.
  if (np == 6) exchange(5, 6);
}

void SurfaceElement::NormalizeNumbering() {
  const std::span<int> corners = Points().first(NumCorners());
  const auto shift = std::min_element(corners.begin(), corners.end()) - corners.begin();
  std::rotate(corners.begin(), corners.begin() + shift, corners.end());
  // The middle nodes turn by the same shift to stay opposite their corners: 7 3 5 with 11 12 13
  // becomes 3 5 7 with 12 13 11.
  if (np == 6) std::rotate(pnum.begin() + 3, pnum.begin() + 3 + shift, pnum.end());
}

Box3d SurfaceElement::GetBox(const Array<Point3d>& points) const {
  return {points[PNum(1)], points[PNum(2)], points[PNum(3)]};
}

void PrintSurfaceElement(std::ostream& out, const SurfaceElement& element) {
  out << "np = " << element.np;
  for (const int point : element.Points()) out << ' ' << point;
}

std::ostream& operator<<(std::ostream& out, const SurfaceElement& element) {
  PrintSurfaceElement(out, element);
  return out;
}

}  // namespace kelmor
