#pragma once

#include <cstdint>
#include <vector>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/vec2d.h"
#include "mesh/surface_element.h"
#include "meshing/surface/free_zone_2d.h"
#include "meshing/surface/meshing_rule_2d.h"

namespace kelmor {

/// The front around a base line, in the plane and in units of the mesh size. Line 1 is the base
/// line, from the origin along the x axis.
struct PlaneFront {
  Array<Point2d> points;
  Array<std::uint8_t> legal;  ///< Per point: whether a rule may use it.
  Array<IndexPair> lines;
  /// Points and lines after these are only obstacles.
  int maxLegalPoint = 0;
  int maxLegalLine = 0;
};

/// What a rule does to a `PlaneFront`. Its new points are numbered after those of the front.
struct RuleResult2d {
  int rule = 0;  ///< 0 when none applies.
  Array<Point2d> newPoints;
  Array<IndexPair> newLines;
  Array<int> deletedLines;
  Array<SurfaceElement> elements;
};

/// How a rule has fared.
struct RuleCounts2d {
  int mapCount = 0;  ///< Mapped onto the front.
  int canCount = 0;  ///< Found applicable.
  int useCount = 0;  ///< Applied.
};

/// 0 for the counter-clockwise equilateral triangle of side 1, and more for every other shape and
/// size; 1e8 for a flat or inverted one.
double CalcElBadness2d(const Array<Point2d>& points, const SurfaceElement& element);

/// Chooses the rule for a base line. It keeps its working storage from call to call.
class RuleApplication2d {
public:
  /// Elements are judged by their Jacobian badness when `quad` is set, else by `CalcElBadness2d`.
  RuleApplication2d(const Array<MeshingRule2d>& ruleSet, bool quad);

  /// Tries every rule that the class admits in every position, and returns the result whose worst
  /// element is best; among equals, the first. The higher the class, the more is tolerated. The
  /// result is valid until the next call; the front is left as it was.
  const RuleResult2d& ApplyRules(PlaneFront& planeFront, int qualityClass);

  const Array<MeshingRule2d>& rules;
  Array<RuleCounts2d> counts;  ///< Per rule.

private:
  void MapLinesFrom(int ruleLine);
  bool EndFits(int rulePoint, int point) const;
  bool CanTake(int rulePoint, int point) const;
  void MapPointsFrom(int rulePoint);
  void TryMapping();
  bool FreeZoneIsFree() const;
  bool OrientationsHold() const;
  void BuildCandidate();
  double CandidateError();
  void TraceFront() const;
  void TraceCandidate() const;

  bool jacobianBadness;

  // The present call.
  PlaneFront* front = nullptr;
  int tolerance = 0;
  double maxDeviation = 0;
  double errorToBeat = 0;
  Array<int> pointNearness;
  RuleResult2d best;

  // The present rule, and how much of it is mapped.
  int ruleNumber = 0;
  const MeshingRule2d* rule = nullptr;
  Array<int> pointMap;  ///< Per rule point: the front's point, or 0.
  Array<int> lineMap;
  Array<std::uint8_t> pointUsed;  ///< Per point of the front.
  Array<std::uint8_t> lineUsed;
  std::vector<double> deviations;
  FreeZone2d freeZone;
  RuleResult2d candidate;
};

}  // namespace kelmor
