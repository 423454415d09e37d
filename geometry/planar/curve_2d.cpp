/*
 * Evaluates closed plane splines, and finds nearest points, normals and curvature on parametric
 * curves. For a spline, the nearest point comes from samples, a walk to a locally closest one and
 * a root search in the bracket around it. Restrictions mark pieces out of use, which narrows
 * MaxCurvature and the first sampling but not evaluation. Marks carry the level that set them, so
 * restrictions are lifted in reverse order.
 */
#include "geometry/planar/curve_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

constexpr double projectionTolerance = 1e-12;
// The secant point keeps this share of the bracket from both ends, so the bracket must shrink.
constexpr double bracketMargin = 0.1;
constexpr int quietProjectionSteps = 50;
constexpr int samplesPerPiece = 5;
constexpr int curvatureSamples = 1000;
constexpr double straightBend = 1e-12;
constexpr double straightRadius = 1e12;
constexpr int evaluationsPerMessage = 100000;

template <typename Filter>
double LargestCurvature(const ExplicitCurve2d& curve, Filter counts) {
  const double step = (curve.MaxParameter() - curve.MinParameter()) / curvatureSamples;
  double largest = 0;
  for (int i = 0; i <= curvatureSamples + 1; ++i) {
    const double t = curve.MinParameter() + i * step;
    if (!counts(t)) continue;
    // Only the part of the second derivative across the curve bends it. A circle of radius 2 with
    // the angle as parameter gives 2 / 4 = 0.5.
    const double bend = std::abs(curve.SecondDerivative(t) * curve.Normal(t));
    largest = std::max(largest, bend / curve.Tangent(t).Length2());
  }
  return largest;
}

}  // namespace

Vec2d ExplicitCurve2d::Normal(double t) const {
  Vec2d tangent = Tangent(t);
  tangent /= tangent.Length();
  return {tangent.y, -tangent.x};
}

void ExplicitCurve2d::Project(Point2d& p) const { p = Evaluate(ProjectParameter(p)); }

Vec2d ExplicitCurve2d::NormalAtPoint(const Point2d& p) const { return Normal(ProjectParameter(p)); }

double ExplicitCurve2d::NumericalProject(const Point2d& p, double t0, double t1) const {
  // Half the derivative of the squared distance to p: negative while the curve approaches p,
  // positive while it recedes, zero at the foot.
  const auto recession = [&](double t) { return (Evaluate(t) - p) * Tangent(t); };
  const auto complain = [&](double t, std::string_view bound) {
    *errorOut << "tan = " << Tangent(t) << " cp - p = " << Evaluate(t) - p
              << "\nExplicitCurve2d::NumericalProject: " << bound << " wrong\n";
    return 0.0;
  };
  double g0 = recession(t0);
  if (g0 > 0) return complain(t0, "lb");
  double g1 = recession(t1);
  if (g1 < 0) return complain(t1, "ub");

  double t = t0;
  for (int step = 1; t1 - t0 > projectionTolerance && g1 - g0 > projectionTolerance; ++step) {
    if (step > quietProjectionSteps) *debugOut << "Num Proj, cnt = " << step << '\n';
    const double margin = bracketMargin * (t1 - t0);
    // With g0 = -1 and g1 = 3 on [0, 1] the secant gives 0.25. With g0 = -0.01 and g1 = 1 it gives
    // about 0.01, which the margin raises to 0.1, so each step removes at least a tenth of the
    // bracket.
    t = std::max(std::min((g1 * t0 - g0 * t1) / (g1 - g0), t1 - margin), t0 + margin);
    if (t <= t0 || t >= t1) break;  // no number is left between the two
    if (const double g = recession(t); g >= 0) {
      t1 = t;
      g1 = g;
    } else {
      t0 = t;
      g0 = g;
    }
  }
  return t;
}

double ExplicitCurve2d::MaxCurvature() const {
  return LargestCurvature(*this, [&](double t) { return SegmentInUse(t); });
}

double ExplicitCurve2d::MaxCurvatureNear(const Point2d& p, double radius) const {
  // Distance alone decides here, so excluded pieces count too; the result is 0 when no sample lies
  // within the radius.
  return LargestCurvature(*this, [&](double t) { return Dist(Evaluate(t), p) < radius; });
}

Point2d ExplicitCurve2d::CurvatureCentre(double t) const {
  const Vec2d normal = Normal(t);
  const double bend = SecondDerivative(t) * normal;
  const bool straight = std::abs(bend) < straightBend;
  // The sign of the bend picks the side. On a counterclockwise circle of radius 2, at (2, 0), the
  // normal is (1, 0) and the bend -2, so 4 / -2 leads back to (0, 0).
  return Evaluate(t) + (straight ? straightRadius : Tangent(t).Length2() / bend) * normal;
}

void ExplicitCurve2d::Print(std::ostream& /*out*/) const {}

bool ExplicitCurve2d::SegmentInUse(double /*t*/) const { return true; }

void ExplicitCurve2d::RestrictToSquare(const Point2d& /*p*/, double /*radius*/) {}

void ExplicitCurve2d::UndoRestriction() {}

void BSplineCurve2d::AddPoint(const Point2d& p) {
  points.Append(p);
  // Both arrays must grow together, as a piece and its first control point share an index.
  segmentMarks.Append(0);
}

int BSplineCurve2d::PieceNumber(double t) const {
  const int count = points.Size();
  // The remainder of a negative number is not positive in C++, hence the added count. With 4
  // points, t = 0 and t = 4 both give piece 4, and t = 5 gives piece 1.
  return ((static_cast<int>(std::floor(t)) - 1) % count + count) % count + 1;
}

BSplineCurve2d::Piece BSplineCurve2d::PieceAt(double t) const {
  const int first = PieceNumber(t);
  const auto control = [&](int k) {
    return points[(first - 1 + k) % points.Size() + 1] - Point2d();
  };
  return {control(0), control(1), control(2), control(3), t - std::floor(t)};
}

Point2d BSplineCurve2d::Evaluate(double t) const {
  if (++evaluationCount % evaluationsPerMessage == 0) {
    OutputMessage(Join("cnt = ", std::to_string(evaluationCount), "\n"));
  }
  const auto [p1, p2, p3, p4, c] = PieceAt(t);
  const double fading = (1 - c) * (1 - c) / 4;
  const double rising = c * c / 4;
  // The weights are never negative and sum to 1, which keeps a piece inside its control points'
  // hull. They run from 1/4, 1/2, 1/4, 0 to 0, 1/4, 1/2, 1/4, so each piece ends where the next
  // begins.
  return Point2d() + (fading * p1 + (0.5 - rising) * p2 + (0.5 - fading) * p3 + rising * p4);
}

Vec2d BSplineCurve2d::Tangent(double t) const {
  const auto [p1, p2, p3, p4, c] = PieceAt(t);
  return (c - 1) / 2 * (p1 - p3) + c / 2 * (p4 - p2);
}

Vec2d BSplineCurve2d::SecondDerivative(double t) const {
  const Piece piece = PieceAt(t);
  // Constant within a piece, so it can jump from one piece to the next.
  return 0.5 * (piece.p1 - piece.p2 - piece.p3 + piece.p4);
}

double BSplineCurve2d::ProjectParameter(const Point2d& p) const {
  constexpr double step = 1.0 / samplesPerPiece;
  double nearest = std::numeric_limits<double>::infinity();
  double best = 0;
  const auto improve = [&](double t) {
    const double distance = Dist(Evaluate(t), p);
    if (!(distance < nearest)) return false;
    nearest = distance;
    best = t;
    return true;
  };

  // When every piece is excluded, all of them are searched, so there is still a sample to start
  // from.
  const bool anyInUse = segmentMarks.Contains(0);
  for (const int piece : points.Indices()) {
    if (anyInUse && segmentMarks[piece] != 0) continue;
    for (int i = 0; i <= samplesPerPiece; ++i) improve(piece + i * step);
  }
  // The nearest point may lie in an excluded piece next to the best sample.
  while (improve(best - step) || improve(best + step)) {
  }
  return NumericalProject(p, best - step, best + step);
}

void BSplineCurve2d::Print(std::ostream& out) const {
  out << "SplineCurve: " << points.Size() << " points.\n";
  for (const int i : points.Indices()) out << 'P' << i << " = " << points[i] << '\n';
}

bool BSplineCurve2d::SegmentInUse(double t) const { return segmentMarks[PieceNumber(t)] == 0; }

void BSplineCurve2d::RestrictToSquare(const Point2d& p, double radius) {
  ++restrictionLevel;
  for (const int i : points.Indices()) {
    // A piece keeps the level that first excluded it; otherwise lifting an inner restriction would
    // also free pieces that an outer one excludes.
    if (segmentMarks[i] != 0) continue;
    // A piece lies within the convex hull of its control points.
    const Piece piece = PieceAt(i);
    const auto [left, right] = std::minmax({piece.p1.x, piece.p2.x, piece.p3.x, piece.p4.x});
    const auto [bottom, top] = std::minmax({piece.p1.y, piece.p2.y, piece.p3.y, piece.p4.y});
    if (left > p.x + radius || right < p.x - radius || bottom > p.y + radius ||
        top < p.y - radius) {
      segmentMarks[i] = restrictionLevel;
    }
  }
}

void BSplineCurve2d::UndoRestriction() {
  // Runs before the level drops, so that it frees just the latest marks: with piece 3 at level 1
  // and piece 5 at level 2, only piece 5 returns to use.
  std::ranges::replace(segmentMarks, restrictionLevel, 0);
  --restrictionLevel;
}

}  // namespace kelmor
