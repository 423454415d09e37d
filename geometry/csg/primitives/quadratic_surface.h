#pragma once

#include <functional>
#include <iosfwd>

#include "geometry/csg/primitives/primitive.h"

namespace kelmor {

/// The half-space of a polynomial of second degree.
class QuadraticSurface : public OneSurfacePrimitive {
public:
  double Value(const Point3d& q) const override;
  Vec3d Gradient(const Point3d& q) const override;
  Matrix3 Hessian(const Point3d& q) const override;

  /// The ten coefficients, in the order that `ReadCoefficients` takes them.
  void Print(std::ostream& out) const override;
  /// The same, each with its name.
  void PrintCoefficients(std::ostream& out) const;
  void ReadCoefficients(std::istream& in);

protected:
  /// Makes f = weight·|x − centre|² + constant.
  void SetRadialTerm(double weight, const Point3d& centre, double constant);
  /// Adds weight·(v·x + offset)² to f.
  void AddSquare(double weight, const Vec3d& v, double offset);

  /// Triangulates a patch whose two parameters run from 0 to 1.
  static void TriangulatePatch(TriangleApproximation& result, double facets,
                               const std::function<Point3d(double, double)>& pointAt);
  /// Triangulates the frustum between a circle about a and one about b.
  static void TriangulateFrustum(TriangleApproximation& result, double facets, const Point3d& a,
                                 const Point3d& b, double ra, double rb);

  /// Classifies a box whose centre lies `distance` outside the surface, or inside when negative.
  static Location ClassifyDistance(double distance, double margin);

  // f = cxx·x² + cyy·y² + czz·z² + cxy·xy + cxz·xz + cyz·yz + cx·x + cy·y + cz·z + c1
  double cxx = 0, cyy = 0, czz = 0;
  double cxy = 0, cxz = 0, cyz = 0;
  double cx = 0, cy = 0, cz = 0;
  double c1 = 0;
};

}  // namespace kelmor
