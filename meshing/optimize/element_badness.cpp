#include "meshing/optimize/element_badness.h"

#include <algorithm>
#include <cmath>

#include "foundation/messages/messages.h"
#include "mesh/quality.h"

namespace kelmor {

double ElementBadness(const Array<Point3d>& points, const Element& element, double h) {
  if (!element.IsTet()) return 0;
  const auto at = [&](int node) -> const Point3d& { return points[element.PNum(node)]; };
  return h > 0 ? CalcTetBadness(at(1), at(2), at(3), at(4), h)
               : CalcTetBadness(at(1), at(2), at(3), at(4));
}

double TotalBadness(const Array<Point3d>& points, const Array<Element>& elements) {
  Array<double> badness;
  badness.Reserve(elements.Size());
  for (const Element& element : elements) {
    if (!element.IsDeleted()) badness.Append(ElementBadness(points, element));
  }
  return TotalBadness(badness);
}

double TotalBadness(const Array<double>& elementBadness) {
  const double power = tetErrorPower;
  elementQualityClasses.Assign(qualityClassCount, 0);
  double total = 0;
  for (const double badness : elementBadness) {
    if (badness < 0) continue;
    const double raw = power == 2 ? std::sqrt(badness) : std::pow(badness, 1 / power);
    const double position = raw > 0 ? qualityClassCount / raw + 1 : 1;
    ++elementQualityClasses[static_cast<int>(std::min<double>(position, qualityClassCount))];
    total += raw;
  }
  return total;
}

void TraceTotalBadness(double total) { *debugOut << "Total badness = " << total << '\n'; }

void PrintTotalBadness(double total) {
  TraceTotalBadness(total);
  PrintMessage(5, "Total badness = ", total);
}

}  // namespace kelmor
