/*
 * Evaluates shape functions, Jacobians and the badness built on them, for elements of three or
 * four nodes. The choice of integration points by `np` also decides which kinds are supported: a
 * kind without points has `GetNIP` 0, and the shape methods and the badness then give up early.
 * The badness methods all run through one template and differ only in how they supply the corners,
 * straight from the plane or projected from space, and in whether they ask for a gradient.
 */
#include <array>
#include <cassert>

#include "mesh/shape_matrices.h"
#include "mesh/surface_element.h"

namespace kelmor {
namespace {

constexpr IntegrationPoint<Point2d> trianglePoints[] = {{{1.0 / 3, 1.0 / 3}, 0.5}};

// At the corners, so that a reflex corner shows as an inverted integration point.
constexpr IntegrationPoint<Point2d> quadPoints[] = {
    {{0, 0}, 0.25}, {{0, 1}, 0.25}, {{1, 0}, 0.25}, {{1, 1}, 0.25}};

std::span<const IntegrationPoint<Point2d>> IntegrationPointsFor(int np) {
  if (np == 3) return trianglePoints;
  if (np == 4) return quadPoints;
  return {};
}

// The corners of the unit square are taken in the order (0,0), (1,0), (1,1), (0,1). For a triangle
// the fourth value stays 0.
std::array<double, 4> ShapeValues(int np, const Point2d& point) {
  const auto [x, y] = point;
  if (np == 3) return {1 - x - y, x, y};
  return {(1 - x) * (1 - y), x * (1 - y), x * y, (1 - x) * y};
}

std::array<Vec2d, 4> ShapeGradients(int np, const Point2d& point) {
  const auto [x, y] = point;
  if (np == 3) return {{{-1, -1}, {1, 0}, {0, 1}}};
  return {{{y - 1, x - 1}, {1 - y, -x}, {y, x}, {-y, 1 - x}}};
}

/// The Jacobian badness of the element whose corner k lies at `cornerAt(k)`, and its gradient with
/// respect to corner `node` unless that is 0.
template <typename CornerAt>
BadnessWith<Vec2d> JacobianBadness(int np, CornerAt cornerAt, int node) {
  const std::span<const IntegrationPoint<Point2d>> integrationPoints = IntegrationPointsFor(np);
  if (integrationPoints.empty()) return {};
  // The shape gradients sum to zero, so measuring from corner 1 leaves the Jacobian unchanged and
  // its own term drops out; hence the loops start at k = 1.
  std::array<Vec2d, 4> offsets;
  const Point2d origin = cornerAt(1);
  for (int k = 1; k < np; ++k) offsets[k] = cornerAt(k + 1) - origin;

  BadnessWith<Vec2d> sum;
  for (const IntegrationPoint<Point2d>& ip : integrationPoints) {
    const std::array<Vec2d, 4> gradients = ShapeGradients(np, ip.point);
    Vec2d dx;  // the columns of the Jacobian
    Vec2d dy;
    for (int k = 1; k < np; ++k) {
      dx += gradients[k].x * offsets[k];
      dy += gradients[k].y * offsets[k];
    }
    const double det = Cross(dx, dy);
    // Written as a negation so that a determinant that is not a number counts as inverted too.
    // Such a point adds a fixed badness and nothing to the gradient.
    if (!(det > 0)) {
      sum.badness += invertedJacobianBadness;
      continue;
    }
    const double norm2 = dx.Length2() + dy.Length2();
    // The corners (0,0), (1,0), (0,1) give dx = (1,0) and dy = (0,1), so norm2 = 2, det = 1 and
    // the badness is 0.5.
    const double badness = norm2 / (4 * det);
    sum.badness += badness;
    if (node == 0) continue;

    const Vec2d& g = gradients[node - 1];
    const Vec2d norm2Gradient = 2 * (g.x * dx + g.y * dy);
    // Moving the node by d moves dx by g.x * d and dy by g.y * d; the two vectors are the
    // derivatives of Cross(dx, dy) by dx and by dy.
    const Vec2d detGradient = g.x * Vec2d(dy.y, -dy.x) + g.y * Vec2d(-dx.y, dx.x);
    // The quotient rule for norm2 / (4 det), with the badness factored out.
    sum.derivative += (badness / norm2) * norm2Gradient - (badness / det) * detGradient;
  }
  // A plain mean; the weights of the integration points play no part.
  const double share = 1.0 / static_cast<double>(integrationPoints.size());
  return {share * sum.badness, share * sum.derivative};
}

}  // namespace

int SurfaceElement::GetNIP() const { return static_cast<int>(IntegrationPointsFor(np).size()); }

IntegrationPoint<Point2d> SurfaceElement::GetIntegrationPoint(int ip) const {
  return ip >= 1 && ip <= GetNIP() ? IntegrationPointsFor(np)[ip - 1] : IntegrationPoint<Point2d>();
}

void SurfaceElement::GetShape(const Point2d& point, Vector& shape) const {
  if (!ShapeVectorFits(shape, np) || GetNIP() == 0) return;
  const std::array<double, 4> values = ShapeValues(np, point);
  for (int k = 1; k <= np; ++k) shape[k] = values[k - 1];
}

void SurfaceElement::DShape(const Point2d& point, DenseMatrix& dshape) const {
  if (!DerivativeMatrixFits(dshape, 2, np) || GetNIP() == 0) return;
  const std::array<Vec2d, 4> gradients = ShapeGradients(np, point);
  for (int k = 1; k <= np; ++k) {
    dshape(1, k) = gradients[k - 1].x;
    dshape(2, k) = gradients[k - 1].y;
  }
}

void SurfaceElement::GetPointMatrix(const Array<Point2d>& points, DenseMatrix& pmat) const {
  // Needs no shape functions, so there is no test of `GetNIP` and six nodes work as well.
  if (!PointMatrixFits(pmat, 2, np)) return;
  for (int k = 1; k <= np; ++k) {
    pmat(1, k) = points[PNum(k)].x;
    pmat(2, k) = points[PNum(k)].y;
  }
}

void SurfaceElement::GetTransofrmation(int ip, const DenseMatrix& pmat, DenseMatrix& trans) const {
  CalcJacobianMatrix(*this, 2, ip, pmat, trans);
}

double SurfaceElement::CalcJacobianBadness(const Array<Point2d>& points) const {
  const auto cornerAt = [&](int k) { return points[PNum(k)]; };
  return JacobianBadness(np, cornerAt, 0).badness;
}

double SurfaceElement::CalcJacobianBadnessProjected(const Array<Point3d>& points,
                                                    const Vec3d& normal) const {
  const Vec3d t1 = normal.GetNormal();
  // Taking t2 in this order makes t1, t2 and `normal` right-handed, so an element
  // counter-clockwise about `normal` stays so in the plane. Swapping the factors would make valid
  // elements count as inverted.
  const Vec3d t2 = Cross(normal, t1);
  const auto cornerAt = [&](int k) {
    const Vec3d p(points[PNum(k)]);
    return Point2d(t1 * p, t2 * p);
  };
  return JacobianBadness(np, cornerAt, 0).badness;
}

BadnessWith<Vec2d> SurfaceElement::CalcJacobianBadnessGrad(const Array<Point2d>& points,
                                                           int node) const {
  // Node 0 would ask `JacobianBadness` for no gradient at all, so the range starts at 1.
  assert(node >= 1 && node <= np);
  const auto cornerAt = [&](int k) { return points[PNum(k)]; };
  return JacobianBadness(np, cornerAt, node);
}

BadnessWith<double> SurfaceElement::CalcJacobianBadnessDirDeriv(const Array<Point2d>& points,
                                                                int node,
                                                                const Vec2d& direction) const {
  const auto [badness, gradient] = CalcJacobianBadnessGrad(points, node);
  // The direction is not normalised, so the derivative grows with its length.
  return {badness, gradient * direction};
}

}  // namespace kelmor
