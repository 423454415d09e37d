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

  // These two serve cylinders and cones, through their frustum.
  std::optional<RelativeOrientation> IsSameSurface(const Surface& other, double eps) const override;
  void ApproximateByTriangles(TriangleApproximation& result, const Box3d& box,
                              double facets) const override;

  /// The ten coefficients: cxx, cyy, czz, cxy, cxz, cyz, cx, cy, cz, c1.
  void Print(std::ostream& out) const override;
  /// The same, each with its name.
  void PrintCoefficients(std::ostream& out) const;

protected:
  /// The piece of a cylinder or cone between two circles about its axis.
  struct Frustum {
    Point3d a;
    Point3d b;
    double ra = 0;
    double rb = 0;
  };

  /// Nothing for a surface that is no cylinder or cone.
  virtual std::optional<Frustum> GetFrustum() const { return std::nullopt; }

  /// Makes f = weight·|x − centre|² + constant.
  void SetRadialTerm(double weight, const Point3d& centre, double constant);
  /// Adds weight·(v·x + offset)² to f.
  void AddSquare(double weight, const Vec3d& v, double offset);

  /// Triangulates a patch whose two parameters run from 0 to 1.
  static void TriangulatePatch(TriangleApproximation& result, double facets,
                               const std::function<Point3d(double, double)>& pointAt);

  /// Classifies a box whose centre lies `distance` outside the surface, or inside when negative.
  static Location ClassifyDistance(double distance, double margin);

  // f = cxx·x² + cyy·y² + czz·z² + cxy·xy + cxz·xz + cyz·yz + cx·x + cy·y + cz·z + c1
  double cxx = 0, cyy = 0, czz = 0;
  double cxy = 0, cxz = 0, cyz = 0;
  double cx = 0, cy = 0, cz = 0;
  double c1 = 0;
};

}  // namespace kelmor
