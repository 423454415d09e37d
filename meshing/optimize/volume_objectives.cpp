/*
 * Gives a minimiser the badness of the elements around one point, and its slope, as a function of
 * where that point lies. `PointFunction` files the tetrahedra's faces by point once; `SetPoint`
 * then loads one point's faces into the star and has to come before an evaluation.
 * `Opti3FreeMinFunction` forwards to it after adding `origin` to its argument, while
 * `PointFunction1` works on a star directly. `JacobianPointFunction` instead shifts the mesh point
 * itself for the length of an evaluation.
 */
#include "meshing/optimize/volume_objectives.h"

#include <algorithm>

#include "foundation/messages/messages.h"
#include "meshing/optimize/tet_editor.h"
#include "meshing/volume/inner_point.h"

namespace kelmor {
namespace {

void Store(const Vec3d& v, Vector& into) {
  for (int i = 1; i <= 3; ++i) into[i] = v.X(i);
}

}  // namespace

PointFunction::PointFunction(Array<Point3d>& meshPoints, const Array<Element>& elements)
    : points(meshPoints), facesAroundPoint(meshPoints.Size()), star(meshPoints) {
  // This loop only counts, for the rows get their room in one go before the second loop fills
  // them. Both loops have to skip the same elements, or counts and entries would disagree.
  for (const Element& element : elements) {
    if (!IsLiveTet(element)) continue;
    for (const int point : TetOf(element)) facesAroundPoint.CountEntry(point);
  }
  facesAroundPoint.AllocateCounted();
  for (const Element& element : elements) {
    if (!IsLiveTet(element)) continue;
    const Tet tet = TetOf(element);
    for (int k = 0; k < 4; ++k) facesAroundPoint.Add(tet[k], OppositeFace(tet, k));
  }
}

void PointFunction::SetPoint(int point) {
  actualPoint = point;
  star.SetFaces(facesAroundPoint[point]);
}

double PointFunction::ValueGrad(const Point3d& position, Vector& grad) {
  Store(star.Gradient(position), grad);
  return star.Value(position);
}

double PointFunction::ValueDeriv(const Point3d& position, const Vec3d& direction, double& deriv) {
  deriv = star.Gradient(position) * direction;
  return star.Value(position);
}

bool PointFunction::MovePointToInner() {
  Array<SurfaceElement> outwardFaces;
  // Exchanging two corners reverses a face's orientation: (4, 7, 9) goes in as (4, 9, 7).
  for (const IndexTriple& face : facesAroundPoint[actualPoint]) {
    outwardFaces.Append({face.i1, face.i3, face.i2});
  }
  const std::optional<Point3d> inner = ComputeInnerPoint(points, outwardFaces);
  OutputMessage(inner ? "inner point found\n" : "no inner point found\n");
  if (inner) points[actualPoint] = *inner;
  return inner.has_value();
}

double Opti3FreeMinFunction::Func(const Vector& x) const {
  return function.Value(origin + ToVec3d(x));
}

// `origin` does not depend on `x`, so the gradient by position is also the gradient by
// displacement.
double Opti3FreeMinFunction::FuncGrad(const Vector& x, Vector& g) const {
  return function.ValueGrad(origin + ToVec3d(x), g);
}

double Opti3FreeMinFunction::FuncDeriv(const Vector& x, const Vector& direction,
                                       double& deriv) const {
  return function.ValueDeriv(origin + ToVec3d(x), ToVec3d(direction), deriv);
}

// The tolerance rises with the badness and falls with the mesh size: badness 50 at `h` = 0.5 gives
// 0.1.
double Opti3FreeMinFunction::GradStopping(const Vector& x) const {
  return 0.001 * Func(x) / function.h;
}

void Opti3FreeMinFunction::ApproximateHessian(const Vector& x, DenseMatrix& hessian) const {
  constexpr double step = 1e-8;
  constexpr double leastCurvature = 1e-12;
  const double centre = Func(x);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j < i; ++j) hessian(i, j) = hessian(j, i) = 0;
    Vector ahead = x;
    Vector behind = x;
    ahead[i] += step;
    behind[i] -= step;
    // A second central difference. Where the three values are equal, the added term leaves 1e-12
    // on the diagonal instead of 0.
    hessian(i, i) = (Func(ahead) + Func(behind) - 2 * centre) / (step * step) + leastCurvature;
  }
}

double PointFunction1::Func(const Vector& x) const { return star.Value(Point3d(ToVec3d(x))); }

double PointFunction1::Slope(const Vector& x, const Vec3d& unitDirection) const {
  const Point3d apex(ToVec3d(x));
  const double ahead = star.Value(apex + step * unitDirection);
  const double behind = star.Value(apex - step * unitDirection);
  return (ahead - behind) / (2 * step);
}

double PointFunction1::FuncGrad(const Vector& x, Vector& g) const {
  Store({Slope(x, {1, 0, 0}), Slope(x, {0, 1, 0}), Slope(x, {0, 0, 1})}, g);
  return Func(x);
}

// `Slope` gets a unit vector, so that the samples lie `step` away however long `direction` is; the
// length is then multiplied back in. For (0, 0, 2) the result is twice the slope along z. A
// direction shorter than 1e-14 counts as zero, which also avoids dividing by a zero length.
double PointFunction1::FuncDeriv(const Vector& x, const Vector& direction, double& deriv) const {
  constexpr double shortestDirection = 1e-14;
  const double length = ToVec3d(direction).Length();
  deriv = length >= shortestDirection ? length * Slope(x, ToVec3d(direction) / length) : 0;
  return Func(x);
}

double PointFunction1::GradStopping(const Vector& x) const {
  const double value = Func(x);
  return 1e-8 * value * value;
}

JacobianPointFunction::JacobianPointFunction(Array<Point3d>& meshPoints,
                                             const Array<Element>& meshElements)
    : points(meshPoints),
      elements(meshElements),
      elementsOnPoint(ElementsOnPoints(meshPoints.Size(), meshElements)) {}

BadnessWith<Vec3d> JacobianPointFunction::Evaluate(const Vector& x) const {
  const Point3d saved = points[actualPoint];
  // The elements read their corners from `points`, so the shifted position has to stand there
  // during the loop. Without the restoring below, displacements would add up from call to call.
  points[actualPoint] += ToVec3d(x);
  BadnessWith<Vec3d> sum;
  for (const int i : elementsOnPoint[actualPoint]) {
    const Element& element = elements[i];
    // Nodes count from 1: a point in third place has offset 2 and gives 3.
    const auto node = std::ranges::find(element.pnum, actualPoint) - element.pnum.begin() + 1;
    const BadnessWith<Vec3d> one = element.CalcJacobianBadnessGrad(points, static_cast<int>(node));
    sum.badness += one.badness;
    sum.derivative += one.derivative;
  }
  points[actualPoint] = saved;
  return sum;
}

double JacobianPointFunction::Func(const Vector& x) const { return Evaluate(x).badness; }

double JacobianPointFunction::FuncGrad(const Vector& x, Vector& g) const {
  const BadnessWith<Vec3d> sum = Evaluate(x);
  Store(sum.derivative, g);
  return sum.badness;
}

double JacobianPointFunction::FuncDeriv(const Vector& x, const Vector& direction,
                                        double& deriv) const {
  const BadnessWith<Vec3d> sum = Evaluate(x);
  deriv = sum.derivative * ToVec3d(direction);
  return sum.badness;
}

}  // namespace kelmor
