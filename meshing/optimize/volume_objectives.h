#pragma once

#include <span>

#include "foundation/containers/array.h"
#include "foundation/containers/table.h"
#include "foundation/minimize/min_function.h"
#include "mesh/element.h"
#include "meshing/optimize/tet_star.h"

// The functions that the volume passes minimise to place one point. No element may be added or
// removed while one of them exists.

namespace kelmor {

inline Vector ToVector(const Point3d& p) { return {p.x, p.y, p.z}; }
inline Vec3d ToVec3d(const Vector& x) { return {x[1], x[2], x[3]}; }

/// The badness of the four-node tetrahedra at one point, as a function of that point's position.
class PointFunction {
public:
  PointFunction(Array<Point3d>& meshPoints, const Array<Element>& elements);

  /// Chooses the point. Its neighbours count at the positions that they have now.
  void SetPoint(int point);

  double Value(const Point3d& position) { return star.Value(position); }
  double ValueGrad(const Point3d& position, Vector& grad);
  double ValueDeriv(const Point3d& position, const Vec3d& direction, double& deriv);
  /// Whether every tetrahedron has a positive volume.
  bool IsValid(const Point3d& position) { return star.IsValid(position); }

  /// Moves the point to where it sees all faces of its star from inside; false, with the point
  /// unmoved, when there is no such place.
  [[nodiscard]] bool MovePointToInner();

  /// The mesh size at the point.
  double h = 1;

private:
  Array<Point3d>& points;
  /// For each point, the opposite face of each of its tetrahedra.
  Table<IndexTriple> facesAroundPoint;
  TetStar star;
  int actualPoint = 0;
};

/// A `PointFunction` of the displacement from `origin`.
class Opti3FreeMinFunction : public MinFunction {
public:
  explicit Opti3FreeMinFunction(PointFunction& pointFunction) : function(pointFunction) {}

  double Func(const Vector& x) const override;
  double FuncGrad(const Vector& x, Vector& g) const override;
  double FuncDeriv(const Vector& x, const Vector& direction, double& deriv) const override;
  bool DerivComesFromGradient() const override { return true; }
  double GradStopping(const Vector& x) const override;
  /// Only the diagonal.
  void ApproximateHessian(const Vector& x, DenseMatrix& hessian) const override;

  Point3d origin;

private:
  PointFunction& function;
};

/// The badness of a star as a function of the position of its apex, with derivatives from central
/// differences over a millionth of `h`.
class PointFunction1 : public MinFunction {
public:
  PointFunction1(TetStar& tetStar, double h) : star(tetStar), step(1e-6 * h) {}

  double Func(const Vector& x) const override;
  double FuncGrad(const Vector& x, Vector& g) const override;
  double FuncDeriv(const Vector& x, const Vector& direction, double& deriv) const override;
  double GradStopping(const Vector& x) const override;

private:
  double Slope(const Vector& x, const Vec3d& unitDirection) const;

  TetStar& star;
  double step;
};

/// The Jacobian badness of the elements at one point, as a function of its displacement. The point
/// is moved for each evaluation and put back.
class JacobianPointFunction : public MinFunction {
public:
  JacobianPointFunction(Array<Point3d>& meshPoints, const Array<Element>& meshElements);

  void SetPoint(int point) { actualPoint = point; }

  double Func(const Vector& x) const override;
  double FuncGrad(const Vector& x, Vector& g) const override;
  double FuncDeriv(const Vector& x, const Vector& direction, double& deriv) const override;
  bool DerivComesFromGradient() const override { return true; }

private:
  BadnessWith<Vec3d> Evaluate(const Vector& x) const;

  Array<Point3d>& points;
  const Array<Element>& elements;
  Table<int> elementsOnPoint;
  int actualPoint = 0;
};

}  // namespace kelmor
