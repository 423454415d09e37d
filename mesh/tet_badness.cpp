#include "mesh/tet_badness.h"

#include <array>
#include <cmath>

#include "mesh/element.h"

namespace kelmor {
namespace {

// Below this share of (sum of the edges)^3, a volume gives no quality.
constexpr double flatForQuality = 1e-8;
constexpr double flatQuality = 1e-10;

struct TetMeasures {
  TetMeasures(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4)
      : edges{Dist(p1, p2), Dist(p1, p3), Dist(p1, p4), Dist(p2, p3), Dist(p2, p4), Dist(p3, p4)},
        edgeSum(edges[0] + edges[1] + edges[2] + edges[3] + edges[4] + edges[5]),
        edgeSumCubed(edgeSum * edgeSum * edgeSum),
        volume(TetVolume(p1, p2, p3, p4)) {}

  /// Also true when a coordinate is not a number.
  bool IsDegenerate() const { return !(volume > degenerateTetVolume * edgeSumCubed); }

  double ShapeError() const { return edgeSumCubed / (regularTetRatio * volume); }

  /// The sum of l / h + h / l - 2 over the edges, each of which is least at l = h.
  double SizeError(double h) const {
    double inverseSum = 0;
    for (const double length : edges) inverseSum += 1 / length;
    return h * inverseSum + edgeSum / h - 12;
  }

  std::array<double, 6> edges;  // those at p1 first
  double edgeSum;
  double edgeSumCubed;
  double volume;
};

double ToErrorPower(double error) {
  return tetErrorPower == 2 ? error * error : std::pow(error, tetErrorPower);
}

/// The badness and its gradient with respect to q.
double BadnessAndGradient(const Point3d& q, const Point3d& a, const Point3d& b, const Point3d& c,
                          double h, Vec3d& grad) {
  const TetMeasures tet(q, a, b, c);
  if (tet.IsDegenerate()) {
    grad = {};
    return degenerateTetBadness;
  }

  double error = tet.ShapeError();
  const double perEdgeLength = 3 * error / tet.edgeSum;
  grad = (-error / (6 * tet.volume)) * Cross(b - a, c - a);
  const std::array<Vec3d, 3> towardsQ = {q - a, q - b, q - c};
  for (int i = 0; i < 3; ++i) {
    const double length = tet.edges[i];
    const double slope = h > 0 ? perEdgeLength + 1 / h - h / (length * length) : perEdgeLength;
    grad.Add(slope / length, towardsQ[i]);
  }
  if (h > 0) error += tet.SizeError(h);

  const double badness = ToErrorPower(error);
  grad *= tetErrorPower * badness / error;
  return badness;
}

}  // namespace

double CalcTetBadness(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4,
                      double h) {
  const TetMeasures tet(p1, p2, p3, p4);
  if (tet.IsDegenerate()) return degenerateTetBadness;
  return ToErrorPower(h > 0 ? tet.ShapeError() + tet.SizeError(h) : tet.ShapeError());
}

double CalcTetBadnessGrad(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                          const Point3d& p4, double h, int pi, Vec3d& grad) {
  // Even permutations, which keep the orientation.
  switch (pi) {
    case 2:
      return BadnessAndGradient(p2, p1, p4, p3, h, grad);
    case 3:
      return BadnessAndGradient(p3, p4, p1, p2, h, grad);
    case 4:
      return BadnessAndGradient(p4, p3, p2, p1, h, grad);
    default:
      return BadnessAndGradient(p1, p2, p3, p4, h, grad);
  }
}

double CalcTetQuality(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4) {
  const TetMeasures tet(p1, p2, p3, p4);
  const double volume = std::abs(tet.volume);
  return volume > flatForQuality * tet.edgeSumCubed ? regularTetRatio * volume / tet.edgeSumCubed
                                                    : flatQuality;
}

}  // namespace kelmor
