/*
 * Evaluates the three kinds of boundary curve and cuts any of them into pieces that suit the mesh
 * size. Lengths and cuts are measured on a polygon through points sampled with GetPoint. Partition
 * first has CutLengths turn the wanted sizes into arc lengths, then walks the chords to turn those
 * lengths into points and parameters. Each kind also writes its implicit equation, with the terms
 * in the order of Product.
 */
#include "geometry/planar/spline_segments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "foundation/geometry/line2d.h"

namespace kelmor {
namespace {

// Length, GetChordPoint and Partition must share this number, because the cuts are measured along
// the polygon that Partition walks.
constexpr int chordCount = 100;
constexpr int sizeSamples = 1000;
// With this weight b2² is 2·b1·b3 in GetPoint, and the factor 2 in PrintCoefficients depends on
// it.
constexpr double controlWeight = 1 / std::numbers::sqrt2;

Point2d ChordEnd(const splinesegment& curve, int chord) {
  return curve.GetPoint(static_cast<double>(chord) / chordCount);
}

/// The arc lengths, strictly between the ends, at which the curve is cut so that every piece holds
/// the same integral of 1 / size, which is at most 1.
std::optional<std::vector<double>> CutLengths(const splinesegment& curve, double h, double grading,
                                              int maxPieces) {
  const double length = curve.Length();
  const double step = length / sizeSamples;
  std::array<double, sizeSamples + 1> integral{};
  for (int i = 1; i <= sizeSamples; ++i) {
    // The size is taken in the middle of each sample, so integral[i] approximates the number of
    // pieces wanted up to i * step.
    const double s = (i - 0.5) * step;
    const double size =
        std::min({h / curve.refinement, h / curve.StartPoint().refinement + s / grading,
                  h / curve.EndPoint().refinement + (length - s) / grading});
    integral[i] = integral[i - 1] + step / size;
  }
  const double total = integral.back();
  // Written as a negation so that a NaN is refused too. The bound also keeps the conversion to int
  // in range: for maxPieces 10, a total of 9.5 passes and gives 10 pieces.
  if (!(total >= 0 && total < maxPieces)) return std::nullopt;

  // A total of 2.5 gives 3 pieces, cut where the integral reaches 0.833 and 1.667; a total below 1
  // leaves the curve whole.
  const int pieces = static_cast<int>(total) + 1;
  std::vector<double> cuts;
  int sample = 1;
  for (int cut = 1; cut < pieces; ++cut) {
    const double target = cut * total / pieces;
    while (integral[sample] < target) ++sample;
    const double before = integral[sample - 1];
    // Interpolates linearly within the sample. The search has left before < target <=
    // integral[sample], so the divisor is positive.
    cuts.push_back(step * (sample - 1 + (target - before) / (integral[sample] - before)));
  }
  return cuts;
}

/// a·x + b·y + c.
struct AffineFunction {
  double a, b, c;
};

/// Twice the signed area of the triangle that a point makes with p and q.
AffineFunction AreaWith(const SplinePoint2d& p, const SplinePoint2d& q) {
  // Zero on the line through p and q, and positive to the left of the direction from p to q.
  return {p.y - q.y, q.x - p.x, p.x * q.y - q.x * p.y};
}

/// The coefficients of x², y², xy, x, y and 1.
std::array<double, 6> Product(const AffineFunction& f, const AffineFunction& g) {
  return {f.a * g.a, f.b * g.b, f.a * g.b + f.b * g.a, f.a * g.c + f.c * g.a, f.b * g.c + f.c * g.b,
          f.c * g.c};
}

}  // namespace

double splinesegment::Length() const {
  double length = 0;
  for (int chord = 1; chord <= chordCount; ++chord) {
    length += Dist(ChordEnd(*this, chord - 1), ChordEnd(*this, chord));
  }
  return length;
}

Array<Point2d> splinesegment::GetPoints(int n) const {
  Array<Point2d> points(std::max(n, 0));
  // A single point would make the formula below divide by zero.
  if (n < 2) return points;
  for (const int i : points.Indices()) points[i] = GetPoint((i - 1.0) / (n - 1));
  return points;
}

Point2d splinesegment::GetChordPoint(double t) const {
  // t = 0.256 lies 0.6 along the chord that starts at point 25. The bound sends t = 1 to the end
  // of the last chord.
  const int before = std::min(static_cast<int>(t * chordCount), chordCount - 1);
  const Point2d from = ChordEnd(*this, before);
  return from + (t * chordCount - before) * (ChordEnd(*this, before + 1) - from);
}

std::optional<std::vector<CurveNode>> splinesegment::Partition(double h, double grading,
                                                               int maxPieces) const {
  const std::optional<std::vector<double>> cuts = CutLengths(*this, h, grading, maxPieces);
  if (!cuts) return std::nullopt;

  // Both ends are the stored points, not computed ones, so curves with the same end point agree
  // there exactly.
  std::vector<CurveNode> nodes{{StartPoint().Position(), 0}};
  auto cut = cuts->begin();
  double walked = 0;
  for (int chord = 1; chord <= chordCount; ++chord) {
    const Point2d from = ChordEnd(*this, chord - 1);
    const Vec2d along = ChordEnd(*this, chord) - from;
    const double chordLength = along.Length();
    // One chord can take several cuts. Those up to `walked` went to earlier chords, so a chord of
    // length 0 takes none and is never divided by.
    for (; cut != cuts->end() && *cut <= walked + chordLength; ++cut) {
      const double fraction = (*cut - walked) / chordLength;
      // The parameter is the one for which GetChordPoint gives this point: 0.6 along chord 26 is
      // 0.256.
      nodes.push_back({from + fraction * along, (chord - 1 + fraction) / chordCount});
    }
    walked += chordLength;
  }
  nodes.push_back({EndPoint().Position(), 1});
  return nodes;
}

double linesegment::Length() const { return Dist(p1.Position(), p2.Position()); }

Point2d linesegment::GetPoint(double t) const {
  // Adding the difference to p1 can miss p2 by a rounding error, so t = 1 is answered directly.
  return t == 1 ? p2.Position() : p1.Position() + t * (p2.Position() - p1.Position());
}

// The line from (1, 2) to (3, 5) gives 0 0 0 3 -2 1, that is 3x - 2y + 1 = 0.
void linesegment::PrintCoefficients(std::ostream& out) const {
  out << "0 0 0 " << p2.y - p1.y << ' ' << p1.x - p2.x << ' '
      << (p2.x - p1.x) * p1.y - p1.x * (p2.y - p1.y) << '\n';
}

Point2d splinesegment3::GetPoint(double t) const {
  const double b1 = (1 - t) * (1 - t);
  const double b2 = 2 * t * (1 - t) * controlWeight;
  const double b3 = t * t;
  const double sum = b1 + b2 + b3;
  return {(b1 * p1.x + b2 * p2.x + b3 * p3.x) / sum, (b1 * p1.y + b2 * p2.y + b3 * p3.y) / sum};
}

// The barycentric coordinates of a curve point in the control triangle are proportional to b1, b2
// and b3 above, and b2² = 2·b1·b3.
void splinesegment3::PrintCoefficients(std::ostream& out) const {
  // For the points (1, 0), (1, 1) and (0, 1) this becomes (x + y - 1)² - 2(1 - x)(1 - y), which is
  // x² + y² - 1.
  std::array<double, 6> conic = Product(AreaWith(p3, p1), AreaWith(p3, p1));
  const std::array<double, 6> ends = Product(AreaWith(p2, p3), AreaWith(p1, p2));
  for (std::size_t i = 0; i < conic.size(); ++i) conic[i] -= 2 * ends[i];

  const double scale = conic.back() != 0 ? conic.back() : 1;  // 0 for a conic through the origin
  // Adding 0.0 turns a negative zero, as from 0 / -1, into a plain 0.
  for (const double coefficient : conic) out << coefficient / scale + 0.0 << "  ";
  out << '\n';
}

circlesegment::circlesegment(const SplinePoint2d& start, const SplinePoint2d& control,
                             const SplinePoint2d& end)
    : p1(start), p3(end) {
  // A radius is perpendicular to the tangent at its end, so the two radial lines cross in the
  // centre. Were the three points on one line, these lines would be parallel.
  const auto radialLine = [&](const Point2d& p) {
    const Vec2d tangent = p - control.Position();
    return Line2d(p, p + Vec2d(-tangent.y, tangent.x));
  };
  centre = CrossPoint(radialLine(p1.Position()), radialLine(p3.Position()));
  radius = Dist(p1.Position(), centre);
  startAngle = Angle(p1.Position() - centre);
  endAngle = Angle(p3.Position() - centre);
  // Lowering the larger angle by a full turn selects the shorter arc: angles 340° apart become 20°
  // apart, and GetPoint then runs the other way round.
  if (std::abs(endAngle - startAngle) > std::numbers::pi) {
    (endAngle > startAngle ? endAngle : startAngle) -= 2 * std::numbers::pi;
  }
}

Point2d circlesegment::GetPoint(double t) const {
  // The end is returned as stored, free of the rounding of cos and sin; the start is computed.
  if (t >= 1) return p3.Position();
  const double angle = startAngle + t * (endAngle - startAngle);
  return centre + radius * Vec2d(std::cos(angle), std::sin(angle));
}

// This is (x - cx)² + (y - cy)² - r² multiplied out: centre (1, 2) and radius 3 give 1 1 0 -2 -4
// -4.
void circlesegment::PrintCoefficients(std::ostream& out) const {
  out << "1  1  0  " << -2 * centre.x << "  " << -2 * centre.y << "  "
      << centre.x * centre.x + centre.y * centre.y - radius * radius << '\n';
}

}  // namespace kelmor
