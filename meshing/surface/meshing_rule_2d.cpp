/*
 * Evaluates what a rule needs while it is matched: linear forms of the deviations, distances
 * counted along lines, and the free zone placed for one set of deviations.
 */
#include "meshing/surface/meshing_rule_2d.h"

#include <algorithm>

#include "meshing/surface/free_zone_2d.h"

namespace kelmor {

void LinearForm2d::Set(int column, double coefficient) {
  std::erase_if(terms, [&](const Term& term) { return term.column == column; });
  terms.push_back({column, coefficient});
}

double LinearForm2d::operator()(std::span<const double> deviations) const {
  double sum = 0;
  for (const Term& term : terms) sum += term.coefficient * deviations[term.column];
  return sum;
}

void ComputeNearness(std::span<const IndexPair> lines, int pointCount, Array<int>& nearness) {
  nearness.Assign(pointCount, unconnectedNearness);
  if (lines.empty()) return;
  nearness[lines[0].i1] = nearness[lines[0].i2] = 0;
  for (bool changed = true; changed;) {
    changed = false;
    for (const IndexPair& line : lines) {
      int& first = nearness[line.i1];
      int& second = nearness[line.i2];
      if (std::abs(first - second) <= 1) continue;
      (first < second ? second : first) = std::min(first, second) + 1;
      changed = true;
    }
  }
}

void MeshingRule2d::PlaceFreeZone(std::span<const double> deviations, int qualityClass,
                                  FreeZone2d& placed) const {
  // Class 1 gives 0, class 2 gives 0.5 and class 4 gives 0.75, so the limit is approached but not
  // reached.
  const double towardsLimit = 1 - 1.0 / qualityClass;
  placed.Clear();
  for (const int i : freezone.Indices()) {
    Point2d corner = freezone[i].Position(deviations);
    if (qualityClass > 1) corner += towardsLimit * (freezonelimit[i].Position(deviations) - corner);
    placed.AddCorner(corner);
  }
  placed.Close();
}

}  // namespace kelmor
