#include "meshing/optimize/improvement_rules.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

namespace kelmor {
namespace {

std::set<IndexPair> EdgesOf(const std::vector<SurfaceElement>& elements) {
  std::set<IndexPair> edges;
  for (const SurfaceElement& element : elements) {
    for (const IndexPair edge : element.Edges()) edges.insert(edge.Sorted());
  }
  return edges;
}

}  // namespace

ImprovementRule::ImprovementRule(std::vector<SurfaceElement> oldGroup,
                                 std::vector<SurfaceElement> newGroup, int defectBonus)
    : oldElements(std::move(oldGroup)), newElements(std::move(newGroup)), bonus(defectBonus) {
  for (const SurfaceElement& element : oldElements) {
    for (const int point : element.Points()) {
      pointCount = std::max(pointCount, point);
      --incElementsOnPoint[point];
    }
  }
  for (const SurfaceElement& element : newElements) {
    for (const int point : element.Points()) {
      ++incElementsOnPoint[point];
      reused[point] = true;
    }
  }
  std::ranges::set_difference(EdgesOf(oldElements), EdgesOf(newElements),
                              std::back_inserter(removedEdges));
}

const std::vector<ImprovementRule>& ImprovementRules() {
  static const std::vector<ImprovementRule> rules{
      // Two triangles make a quadrilateral.
      {{{1, 2, 3}, {3, 2, 4}}, {{1, 2, 4, 3}}, 2},
      // Two quadrilaterals around a point make one.
      {{{1, 2, 3, 4}, {4, 3, 2, 5}}, {{1, 2, 5, 4}}, 0},
      // The edge between two quadrilaterals turns.
      {{{1, 2, 3, 4}, {3, 2, 5, 6}}, {{1, 6, 3, 4}, {1, 2, 5, 6}}, 0},
      // Three elements around a point lose it.
      {{{1, 2, 3, 4}, {2, 5, 6, 3}, {3, 6, 7, 4}}, {{1, 2, 5, 4}, {4, 5, 6, 7}}, -1},
      {{{1, 2, 3, 4}, {2, 5, 3}, {3, 5, 4}}, {{1, 2, 5, 4}}, 0},
      // Triangles on opposite sides of a quadrilateral each take one half of it.
      {{{1, 2, 3, 4}, {2, 6, 3}, {1, 4, 5}}, {{1, 3, 4, 5}, {1, 2, 6, 3}}, 0},
      {{{1, 2, 3, 4}, {2, 6, 3}, {1, 4, 5}}, {{1, 2, 4, 5}, {4, 2, 6, 3}}, 0},
      // Two quadrilaterals and a triangle around a point lose it.
      {{{1, 2, 3, 4}, {2, 5, 6, 3}, {4, 3, 6}}, {{1, 2, 6, 4}, {2, 5, 6}}, -1},
      // A triangle passes through a quadrilateral.
      {{{1, 2, 3, 4}, {2, 5, 3}}, {{2, 5, 3, 4}, {1, 2, 4}}, 0},
      {{{1, 2, 3, 4}, {2, 5, 3}}, {{1, 2, 5, 3}, {1, 3, 4}}, 0},
  };
  return rules;
}

}  // namespace kelmor
