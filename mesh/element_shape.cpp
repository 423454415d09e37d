/*
 * Evaluates shape functions, their gradients and the Jacobian of four- and ten-node tetrahedra,
 * and rates an element's shape by its Jacobian badness. SamplesOf decides which types are handled:
 * it yields integration points with gradients worked out beforehand, and an empty span for other
 * types, which then have no integration points and a badness of 0. The badness functions all end
 * in JacobianBadness, which builds one Jacobian per sample and averages over them. A well-turned
 * element has a negative determinant here.
 */
#include <array>
#include <cassert>
#include <cmath>

#include "mesh/element.h"
#include "mesh/shape_matrices.h"

namespace kelmor {
namespace {

template <typename T>
using PerNode = std::array<T, Element::maxNodes>;

// The four coordinates add up to 1. Node 1 sits at the origin of the reference element, so its
// coordinate is what the other three leave over.
constexpr std::array<double, 4> Barycentric(const Point3d& p) {
  return {1 - p.x - p.y - p.z, p.x, p.y, p.z};
}

/// The shape functions of a tetrahedron, or their gradients, from those of the linear one and the
/// bubble 4 λa λb on each edge. A middle node takes half its bubble from each end of its edge.
template <typename T, typename Bubble>
constexpr PerNode<T> WithMiddleNodes(int np, PerNode<T> shapes, Bubble bubble) {
  // With np = 4 the loop does not run and the linear functions come back unchanged. The bubble
  // reads the linear values that its lambda captured, not `shapes`, so correcting the corners does
  // not disturb later edges. Halfway along edge 1-2 both λ are 0.5: node 5 gets 4 * 0.5 * 0.5 = 1,
  // and nodes 1 and 2 drop from 0.5 to 0.
  for (int node = 4; node < np; ++node) {
    const int a = tetEdges[node - 4][0] - 1;
    const int b = tetEdges[node - 4][1] - 1;
    shapes[node] = bubble(a, b);
    shapes[a] -= 0.5 * shapes[node];
    shapes[b] -= 0.5 * shapes[node];
  }
  return shapes;
}

PerNode<double> ShapeValues(int np, const Point3d& point) {
  const std::array<double, 4> l = Barycentric(point);
  return WithMiddleNodes<double>(np, {l[0], l[1], l[2], l[3]},
                                 [&](int a, int b) { return 4 * l[a] * l[b]; });
}

constexpr PerNode<Vec3d> ShapeGradients(int np, const Point3d& point) {
  const std::array<double, 4> l = Barycentric(point);
  const PerNode<Vec3d> linear = {{{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Product rule on 4 λa λb; the gradients of the λ are constant, so only the factors l[a] and
  // l[b] depend on the point.
  return WithMiddleNodes(np, linear,
                         [&](int a, int b) { return 4 * (l[a] * linear[b] + l[b] * linear[a]); });
}

/// An integration point with the gradients of the shape functions there.
struct Sample {
  constexpr Sample(int np, const Point3d& point, double weight)
      : ip{point, weight}, gradients(ShapeGradients(np, point)) {}

  IntegrationPoint<Point3d> ip;
  PerNode<Vec3d> gradients;
};

// The gradients of a linear tetrahedron are the same everywhere, so one point tells all about its
// Jacobian. The weight is the volume of the reference element.
constexpr Sample tetSamples[] = {{4, {0.25, 0.25, 0.25}, 1.0 / 6}};

// The four Gauss points, and the corners, where a curved element turns over first.
constexpr double gaussNear = 0.585410196624969;
constexpr double gaussFar = 0.138196601125011;
// The four inner weights add up to 1/6, the volume of the reference element. JacobianBadness reads
// no weights and counts all eight points alike.
constexpr Sample tet10Samples[] = {
    {10, {gaussNear, gaussFar, gaussFar}, 1.0 / 24},
    {10, {gaussFar, gaussNear, gaussFar}, 1.0 / 24},
    {10, {gaussFar, gaussFar, gaussNear}, 1.0 / 24},
    {10, {gaussFar, gaussFar, gaussFar}, 1.0 / 24},
    {10, {1, 0, 0}, 1},
    {10, {0, 1, 0}, 1},
    {10, {0, 0, 1}, 1},
    {10, {0, 0, 0}, 1},
};

// The number of integration points and the guards against unsupported types all follow from the
// span returned here. It views constant tables, so it stays valid after the call.
std::span<const Sample> SamplesOf(const Element& element) {
  if (element.type == ElementType::Tet) return tetSamples;
  if (element.type == ElementType::Tet10) return tet10Samples;
  return {};
}

/// The Jacobian by columns.
struct Jacobian {
  Jacobian(const Element& element, const Array<Point3d>& points, const Sample& sample) {
    // The gradients add up to zero, so any origin will do; a near one loses no digits.
    const Point3d& origin = points[element.pnum[0]];
    // The loop leaves out the first node because its offset from itself is zero. For a linear
    // tetrahedron the columns become the edges from node 1 to nodes 2, 3 and 4.
    for (int k = 1; k < element.np; ++k) {
      const Vec3d offset = points[element.pnum[k]] - origin;
      dx.Add(sample.gradients[k].x, offset);
      dy.Add(sample.gradients[k].y, offset);
      dz.Add(sample.gradients[k].z, offset);
    }
  }

  // Negative for a well-turned element. Nodes at the origin and at the unit points of x, y and z,
  // in this order, give +1, which counts as inverted; swapping two nodes gives -1.
  double Det() const { return Determinant(dx, dy, dz); }

  Vec3d dx;
  Vec3d dy;
  Vec3d dz;
};

/// The Jacobian badness, and its gradient with respect to `node` unless that is 0.
BadnessWith<Vec3d> JacobianBadness(const Element& element, const Array<Point3d>& points, int node) {
  const std::span<const Sample> samples = SamplesOf(element);
  if (samples.empty()) return {};

  BadnessWith<Vec3d> sum;
  for (const Sample& sample : samples) {
    const Jacobian j(element, points, sample);
    const double det = j.Det();
    // Written as a negation so that a NaN is caught along with zero and positive values; the
    // division below then has a negative determinant. An inverted point adds the fixed penalty but
    // nothing to the derivative.
    if (!(det < 0)) {
      sum.badness += invertedJacobianBadness;
      continue;
    }
    const double norm2 = j.dx.Length2() + j.dy.Length2() + j.dz.Length2();
    // The cube of the Jacobian's norm over its determinant, which does not change when the element
    // is scaled. Three perpendicular unit columns give 3 * sqrt(3) / 27, about 0.19, the least
    // possible value; flat or stretched elements give more.
    const double badness = norm2 * std::sqrt(norm2) / (-27 * det);
    sum.badness += badness;
    if (node == 0) continue;

    // Moving the node by v changes the columns by g.x * v, g.y * v and g.z * v. This holds for
    // node 1 too, though the Jacobian skips it: moving the origin shifts all other offsets, whose
    // gradients add up to minus its own.
    const Vec3d& g = sample.gradients[node - 1];
    const Vec3d norm2Gradient = 2 * (g.x * j.dx + g.y * j.dy + g.z * j.dz);
    const Vec3d detGradient =
        g.x * Cross(j.dy, j.dz) + g.y * Cross(j.dz, j.dx) + g.z * Cross(j.dx, j.dy);
    // Quotient rule for norm2^1.5 / (-27 det), written with the badness itself to save recomputing
    // the powers.
    sum.derivative += (1.5 * badness / norm2) * norm2Gradient - (badness / det) * detGradient;
  }
  const double share = 1.0 / static_cast<double>(samples.size());
  return {share * sum.badness, share * sum.derivative};
}

void SetColumn(DenseMatrix& matrix, int column, const Vec3d& v) {
  for (int axis = 1; axis <= 3; ++axis) matrix(axis, column) = v.X(axis);
}

}  // namespace

int Element::GetNIP() const { return static_cast<int>(SamplesOf(*this).size()); }

IntegrationPoint<Point3d> Element::GetIntegrationPoint(int ip) const {
  // A number out of range gives a default point of weight 0 instead of an error.
  return ip >= 1 && ip <= GetNIP() ? SamplesOf(*this)[ip - 1].ip : IntegrationPoint<Point3d>();
}

void Element::GetShape(const Point3d& point, Vector& shape) const {
  // The second test keeps other types away from the tetrahedron formulas: the eight nodes of a
  // hexahedron would otherwise be taken for corners and middle nodes. On refusal `shape` is left
  // as it was.
  if (!ShapeVectorFits(shape, np) || GetNIP() == 0) return;
  const PerNode<double> values = ShapeValues(np, point);
  for (int k = 1; k <= np; ++k) shape[k] = values[k - 1];
}

void Element::DShape(const Point3d& point, DenseMatrix& dshape) const {
  // Refuses the same cases as GetShape. Rows are the axes and columns the nodes.
  if (!DerivativeMatrixFits(dshape, 3, np) || GetNIP() == 0) return;
  const PerNode<Vec3d> gradients = ShapeGradients(np, point);
  for (int k = 1; k <= np; ++k) SetColumn(dshape, k, gradients[k - 1]);
}

void Element::GetPointMatrix(const Array<Point3d>& points, DenseMatrix& pmat) const {
  // Needs no shape functions, so unlike DShape it serves element types without integration points
  // too.
  if (!PointMatrixFits(pmat, 3, np)) return;
  for (int k = 1; k <= np; ++k) SetColumn(pmat, k, Vec3d(points[PNum(k)]));
}

void Element::GetTransofrmation(int ip, const DenseMatrix& pmat, DenseMatrix& trans) const {
  CalcJacobianMatrix(*this, 3, ip, pmat, trans);
}

void Element::GetTransofrmation(int ip, const Array<Point3d>& points, DenseMatrix& trans) const {
  DenseMatrix pmat(3, np);
  GetPointMatrix(points, pmat);
  GetTransofrmation(ip, pmat, trans);
}

double Element::CalcJacobianDeterminant(int ip, const Array<Point3d>& points) const {
  // A type without integration points has no valid `ip`, so callers must check GetNIP() before
  // they ask.
  assert(ip >= 1 && ip <= GetNIP());
  return Jacobian(*this, points, SamplesOf(*this)[ip - 1]).Det();
}

double Element::CalcJacobianBadness(const Array<Point3d>& points) const {
  return JacobianBadness(*this, points, 0).badness;
}

BadnessWith<Vec3d> Element::CalcJacobianBadnessGrad(const Array<Point3d>& points, int node) const {
  // Nodes count from 1 here, because JacobianBadness takes 0 to mean that no gradient is wanted.
  assert(node >= 1 && node <= np);
  return JacobianBadness(*this, points, node);
}

BadnessWith<double> Element::CalcJacobianBadnessDirDeriv(const Array<Point3d>& points, int node,
                                                         const Vec3d& direction) const {
  const auto [badness, gradient] = CalcJacobianBadnessGrad(points, node);
  // The direction is not normalized, so the derivative grows with its length.
  return {badness, gradient * direction};
}

}  // namespace kelmor
