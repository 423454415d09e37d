/*
 * Searches by backtracking for the rule that best fits the front around a base line. For each rule
 * of a low enough class it maps reference lines to front lines, then the remaining reference
 * points to front points, and tests each complete mapping for a free zone and for orientation. A
 * mapping that passes becomes a candidate, which replaces the best so far if its worst element is
 * better. The maps and used flags are shared by the whole recursion, so each level must undo its
 * own entries before it tries the next choice.
 */
#include "meshing/surface/rule_application_2d.h"

#include <algorithm>
#include <span>
#include <utility>

#include "foundation/messages/messages.h"
#include "mesh/meshing_parameters.h"
#include "meshing/optimize/triangle_badness.h"
#include "meshing/rules/rule_test_mode.h"

namespace kelmor {
namespace {

constexpr double shapeWeight = 10;
constexpr double jacobianWeight = 5;
constexpr double smallestArea = 1e-6;
constexpr double flatBadness = 1e8;
// Mirror images of a rule on a symmetric front are equally bad but for rounding, as are three
// points all but in line: within these shares such a tie goes as it would without rounding, to the
// candidate found first and to the orientation that holds.
constexpr double equalError = 1e-9;
constexpr double inLine = 1e-9;

template <typename... Parts>
void Trace(const Parts&... parts) {
  if (ruleTestMode) [[unlikely]] {
    (*debugOut << ... << parts) << '\n';
  }
}

}  // namespace

double CalcElBadness2d(const Array<Point2d>& points, const SurfaceElement& element) {
  const Point2d& p1 = points[element.PNum(1)];
  const Point2d& p2 = points[element.PNum(2)];
  const Point2d& p3 = points[element.PNum(3)];
  const double area = 0.5 * Cross(p2 - p1, p3 - p1);
  // Also turns away clockwise triangles, whose area is negative, and NaN, for which the comparison
  // is false. It must come before the division by the area.
  if (!(area >= smallestArea)) return flatBadness;

  const double l1 = Dist(p1, p2);
  const double l2 = Dist(p1, p3);
  const double l3 = Dist(p2, p3);
  const double perimeter = l1 + l2 + l3;
  const double shape = shapeWeight * (equilateralRoundness * perimeter * perimeter / area - 1);
  // Each l + 1/l is smallest at l = 1, where it is 2, so unit sides give 0. A side of length 2
  // adds 0.5, and so does one of length 0.5.
  const double size = (l1 + 1 / l1) + (l2 + 1 / l2) + (l3 + 1 / l3) - 6;
  Trace("l = ", l1, " + ", l2, " + ", l3, " = ", perimeter, ", area = ", area,
        "\nshapeerr = ", shape, "\nsizeerr = ", size);
  return shape + size;
}

RuleApplication2d::RuleApplication2d(const Array<MeshingRule2d>& ruleSet, bool quad)
    : rules(ruleSet), counts(ruleSet.Size()), jacobianBadness(quad) {}

const RuleResult2d& RuleApplication2d::ApplyRules(PlaneFront& planeFront, int qualityClass) {
  front = &planeFront;
  // A higher class loosens both limits: class 1 allows a deviation of 0.8 and an error below 2.5,
  // class 3 allows 1.4 and 6.5.
  tolerance = qualityClass;
  maxDeviation = 0.5 + 0.3 * tolerance;
  errorToBeat = 2 + 0.5 * tolerance * tolerance;
  // Only the rule number is reset, so while it is 0 the arrays in the result may still hold an
  // earlier answer.
  best.rule = 0;
  ruleTestMode = debugParameters.debugoutput;
  if (ruleTestMode) TraceFront();

  // Paths run over legal lines only; a point that only other lines reach counts as unconnected.
  ComputeNearness(std::span(front->lines).first(front->maxLegalLine), front->points.Size(),
                  pointNearness);
  const IndexPair base = front->lines[1];
  pointUsed.Assign(front->points.Size(), false);
  lineUsed.Assign(front->lines.Size(), false);
  pointUsed[base.i1] = pointUsed[base.i2] = lineUsed[1] = true;

  for (ruleNumber = 1; ruleNumber <= rules.Size(); ++ruleNumber) {
    rule = &rules[ruleNumber];
    Trace("Rule ", rule->name);
    if (rule->quality > tolerance) continue;
    // The places after the reference points are for the new points, which BuildCandidate fills in.
    // 0 means not mapped.
    pointMap.Assign(rule->referencePoints.Size() + rule->newPoints.Size(), 0);
    lineMap.Assign(rule->referenceLines.Size(), 0);
    lineMap[1] = 1;
    pointMap[rule->referenceLines[1].ends.i1] = base.i1;
    pointMap[rule->referenceLines[1].ends.i2] = base.i2;
    MapLinesFrom(2);
  }
  return best;
}

/// Maps this reference line, and then the rest of the rule, in every way that fits.
void RuleApplication2d::MapLinesFrom(int ruleLine) {
  if (ruleLine > rule->referenceLines.Size()) return MapPointsFrom(1);

  const MeshingRule2d::ReferenceLine& reference = rule->referenceLines[ruleLine];
  int& first = pointMap[reference.ends.i1];
  int& second = pointMap[reference.ends.i2];
  // Either end may already be mapped by an earlier reference line. These old values, 0 or a point,
  // decide what is undone below.
  const IndexPair before(first, second);
  for (int line = 1; line <= front->maxLegalLine; ++line) {
    const IndexPair ends = front->lines[line];
    // Ends are matched in order, so a front line that runs the opposite way does not fit. The
    // line's vector is tested as well, since two ends within their own limits can still give a
    // poor direction or length.
    if (!EndFits(reference.ends.i1, ends.i1) || !EndFits(reference.ends.i2, ends.i2) ||
        lineUsed[line] || pointNearness[ends.i1] + pointNearness[ends.i2] > reference.nearness ||
        rule->LineError(ruleLine, front->points[ends.i2] - front->points[ends.i1]) > maxDeviation) {
      continue;
    }
    lineMap[ruleLine] = line;
    first = ends.i1;
    second = ends.i2;
    lineUsed[line] = pointUsed[first] = pointUsed[second] = true;

    MapLinesFrom(ruleLine + 1);

    lineUsed[line] = false;
    // The flags must be reset before the map, because first and second are references into it and
    // serve here as indices. A point that an earlier line mapped stays used.
    pointUsed[first] = before.i1 != 0;
    pointUsed[second] = before.i2 != 0;
    first = before.i1;
    second = before.i2;
  }
}

inline bool RuleApplication2d::EndFits(int rulePoint, int point) const {
  return pointMap[rulePoint] != 0 ? pointMap[rulePoint] == point : CanTake(rulePoint, point);
}

inline bool RuleApplication2d::CanTake(int rulePoint, int point) const {
  return !pointUsed[point] && front->legal[point] &&
         rule->PointDistance(rulePoint, front->points[point]) <= maxDeviation;
}

/// Maps the reference points from this one on that lie on no reference line.
void RuleApplication2d::MapPointsFrom(int rulePoint) {
  if (rulePoint > rule->referencePoints.Size()) return TryMapping();
  // Points that came with a reference line are already fixed.
  if (pointMap[rulePoint] != 0) return MapPointsFrom(rulePoint + 1);

  for (int point = 1; point <= front->maxLegalPoint; ++point) {
    if (!CanTake(rulePoint, point)) continue;
    pointMap[rulePoint] = point;
    pointUsed[point] = true;
    MapPointsFrom(rulePoint + 1);
    pointUsed[point] = false;
  }
  // Without this, the next attempt higher up would take the point for mapped and skip it.
  pointMap[rulePoint] = 0;
}

void RuleApplication2d::TryMapping() {
  ++counts[ruleNumber].mapCount;
  Trace("lines and points mapped");

  // The order x1, y1, x2, y2 is what the linear forms index. If reference point 2 at (1, 0) is
  // mapped to (1.1, 0.05), columns 2 and 3 hold 0.1 and 0.05.
  deviations.clear();
  for (const int i : rule->referencePoints.Indices()) {
    const Vec2d deviation = front->points[pointMap[i]] - rule->referencePoints[i].position;
    deviations.push_back(deviation.x);
    deviations.push_back(deviation.y);
  }
  rule->PlaceFreeZone(deviations, tolerance, freeZone);
  if (!FreeZoneIsFree() || !OrientationsHold()) return;

  Trace("rule ok");
  ++counts[ruleNumber].canCount;
  BuildCandidate();
  // The margin is relative for large errors and absolute below 1: to beat 2.5, an error must be
  // smaller by more than 2.5e-9.
  if (const double error = CandidateError();
      error < errorToBeat - equalError * std::max(1.0, errorToBeat)) {
    if (ruleTestMode) TraceCandidate();
    errorToBeat = error;
    // The old best becomes the scratch candidate, whose contents BuildCandidate replaces
    // completely.
    std::swap(best, candidate);
  }
}

bool RuleApplication2d::FreeZoneIsFree() const {
  for (const Point2d& corner : freeZone.Corners()) Trace(corner);
  if (!freeZone.FreeZoneIsConvex()) {
    Trace("freezone not convex");
    return false;
  }
  // Goes through all points of the front, not just the legal ones that may be mapped: an illegal
  // point can still block a rule.
  for (const int point : front->points.Indices()) {
    if (!pointUsed[point] && freeZone.PointInFreeZone(front->points[point])) {
      Trace("Point ", point, " in freezone");
      return false;
    }
  }
  for (const int line : front->lines.Indices()) {
    const IndexPair ends = front->lines[line];
    if (!lineUsed[line] &&
        freeZone.LineInFreeZone(front->points[ends.i1], front->points[ends.i2])) {
      Trace("line ", ends.i1, "-", ends.i2, " in freezone");
      return false;
    }
  }
  return true;
}

bool RuleApplication2d::OrientationsHold() const {
  for (const int i : rule->orientations.Indices()) {
    // These must be reference points, as the new points enter the map only after this test.
    const auto at = [&](int k) { return front->points[pointMap[rule->orientations[i][k]]]; };
    const Vec2d in = at(2) - at(1);
    const Vec2d out = at(3) - at(2);
    // Compares the sine of the turn with -1e-9, squared to avoid roots. For unit vectors a cross
    // product of -1e-10 passes and -1e-6 fails.
    if (const double turn = Cross(in, out);
        turn < 0 && turn * turn > inLine * inLine * in.Length2() * out.Length2()) {
      Trace("Orientation ", i, " not ok");
      return false;
    }
  }
  return true;
}

void RuleApplication2d::BuildCandidate() {
  candidate.rule = ruleNumber;
  candidate.newPoints.Clear();
  for (const FollowingPoint2d& point : rule->newPoints) {
    const int k = candidate.newPoints.Append(point.Position(deviations));
    // New points are numbered on from the front's. With 3 reference points and 10 front points,
    // the first one gets pointMap[4] = 11. Lines and elements are translated through these
    // entries, so this loop comes first.
    pointMap[rule->referencePoints.Size() + k] = front->points.Size() + k;
  }
  candidate.newLines.Clear();
  for (const IndexPair& line : rule->newLines) {
    candidate.newLines.Append({pointMap[line.i1], pointMap[line.i2]});
  }
  candidate.deletedLines.Clear();
  for (const int line : rule->deletedLines) candidate.deletedLines.Append(lineMap[line]);
  candidate.elements = rule->elements;
  for (SurfaceElement& element : candidate.elements) {
    for (int& point : element.Points()) point = pointMap[point];
  }
}

/// The badness of the worst element. The new points join the front's while it is measured.
double RuleApplication2d::CandidateError() {
  const int pointCount = front->points.Size();
  // Appending in order puts each new point at the number BuildCandidate gave it, so the elements
  // can be measured directly.
  for (const Point2d& point : candidate.newPoints) front->points.Append(point);
  double error = 0;
  for (const SurfaceElement& element : candidate.elements) {
    const double badness = jacobianBadness
                               ? jacobianWeight * element.CalcJacobianBadness(front->points)
                               : CalcElBadness2d(front->points, element);
    Trace("r ", rule->name, "bad = ", badness);
    // A rule that makes no elements keeps error 0.
    error = std::max(error, badness);
  }
  Trace("error = ", error);
  // The front must be back at its old size before the next mapping, or the trial points would be
  // tested against the free zone and shift the numbers of later new points.
  front->points.SetSize(pointCount);
  return error;
}

void RuleApplication2d::TraceFront() const {
  Trace("\n\nCheck new environment\ntolerance = ", tolerance);
  for (const int i : front->points.Indices()) Trace("P", i, " = ", front->points[i]);
  Trace("");
  for (const IndexPair& line : front->lines) Trace("(", line.i1, "-", line.i2, ")");
}

// Must run before the swap in TryMapping, while the candidate still holds the mapping being
// reported.
void RuleApplication2d::TraceCandidate() const {
  Trace("rule = ", rule->name, "\nclass = ", tolerance, "\nlpoints: ");
  for (const Point2d& point : front->points) Trace(point);
  for (const Point2d& point : candidate.newPoints) Trace(point);
  Trace("llines: ");
  for (const IndexPair& line : front->lines) Trace(line.i1, " ", line.i2);
  for (const IndexPair& line : candidate.newLines) Trace(line.i1, " ", line.i2);
  Trace("Freezone: ");
  for (const Point2d& corner : freeZone.Corners()) Trace(corner);
}

}  // namespace kelmor
