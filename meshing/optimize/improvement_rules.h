#pragma once

#include <array>
#include <vector>

#include "foundation/containers/index_keys.h"
#include "mesh/surface_element.h"

namespace kelmor {

/// A group of surface elements, and another with the same outline that may replace it. Both are
/// written in rule points, numbered from 1. Every old element has an edge in common with the first.
struct ImprovementRule {
  static constexpr int maxOldElements = 3;
  static constexpr int maxPoints = 7;

  ImprovementRule(std::vector<SurfaceElement> oldGroup, std::vector<SurfaceElement> newGroup,
                  int defectBonus);

  std::vector<SurfaceElement> oldElements;
  std::vector<SurfaceElement> newElements;
  int bonus;  ///< By how much the sum of the squared valence defects may grow.

  int pointCount = 0;
  /// Per rule point: the new elements at it, less the old ones.
  std::array<int, maxPoints + 1> incElementsOnPoint{};
  std::array<bool, maxPoints + 1> reused{};  ///< Per rule point: whether a new element has it.
  std::vector<IndexPair> removedEdges;
};

const std::vector<ImprovementRule>& ImprovementRules();

}  // namespace kelmor
