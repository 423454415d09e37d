#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/geometry/box3d.h"
#include "foundation/geometry/vec2d.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

struct PlanePoint;
struct TriangleApproximation;

/// The rows of a 3×3 matrix.
using Matrix3 = std::array<Vec3d, 3>;

/// How one of two coinciding surfaces is oriented against the other.
enum class RelativeOrientation { Same = 0, Inverse = 1 };

/// A function that vanishes on a surface, with its derivatives at one point.
struct SurfaceExpansion {
  double value = 0;
  Vec3d gradient;
  Matrix3 hessian;
  double hessianDrift =
      0;  ///< How far the Hessian may differ from this within the radius asked for.
};

/// A point without a tangent plane, around which the surface is a circular cone.
struct SurfaceTip {
  Point3d p;
  Vec3d axis;        ///< A unit vector into the inner side.
  double slope = 0;  ///< The growth of the radius along the axis.
};

/// How far a point may lie from a surface and still be on it, in the units of the geometry. It
/// decides which side of a solid's boundary a point is on, where edges and faces meet, and which
/// surfaces are one and the same.
inline constexpr double boundaryEps = 1e-6;
/// How nearly a unit direction must follow a surface to run in it: the slope along the unit
/// normal, which is the same at any size.
inline constexpr double directionEps = 1e-6;

/// The mesh size of a surface or solid for which none was asked: beyond the largest geometry read,
/// whose numbers stop at 1e15.
constexpr double unlimitedMeshSize = 1e20;

/// An implicit surface f = 0, with f < 0 on its inner side, and a plane frame in which the surface
/// mesher sees its surroundings.
class Surface {
public:
  static constexpr int noBoundaryCondition = -1;

  Surface() = default;
  virtual ~Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  const std::string& Name() const { return name; }
  void SetName(std::string_view newName) { name = newName; }

  /// Whether the solid last oriented by `Solid::SetSurfaceOrientation` lies on the outer side.
  bool IsFlipped() const { return flipped; }
  void SetFlipped(bool isFlipped) { flipped = isFlipped; }

  virtual double Value(const Point3d& p) const = 0;
  virtual Vec3d Gradient(const Point3d& p) const = 0;
  /// The base version takes central differences of the gradient.
  virtual Matrix3 Hessian(const Point3d& p) const;
  Vec3d UnitNormal(const Point3d& p) const;
  /// For solvers and bounds: f, or a function of the same sign that is more nearly linear around p.
  /// The base version takes f to be a quadric.
  virtual SurfaceExpansion Expand(const Point3d& p, double radius) const;

  bool IsOnSurface(const Point3d& p, double eps) const;
  /// Nothing unless the two are the same set of points, within eps.
  virtual std::optional<RelativeOrientation> IsSameSurface(const Surface& other, double eps) const;
  /// Whether the surface is bounded, and so can enclose a solid without any edge.
  virtual bool IsClosed() const { return false; }
  virtual std::optional<SurfaceTip> Tip() const { return std::nullopt; }
  bool IsTip(const Point3d& p) const;

  virtual Point3d AnyPoint() const = 0;
  /// Moves p onto the surface. The base version takes Newton steps along the gradient, and leaves
  /// a point where it is when the gradient vanishes there.
  virtual void ProjectPoint(Point3d& p) const;

  virtual double HessianNormBound() const = 0;
  virtual double HessianNormBoundNear(const Point3d& p, double radius) const;
  virtual double CurvatureBound() const;
  virtual double CurvatureBoundNear(const Point3d& p, double radius) const;
  /// The size, hmax at most, that the curvature within radiusFactor·hmax of p allows, given the
  /// curvature safety of the meshing parameters times `safetyFactor`.
  double LocalMeshSize(const Point3d& p, double radiusFactor, double safetyFactor,
                       double hmax) const;
  /// The same with the factors that all meshers use.
  double LocalMeshSize(const Point3d& p, double hmax) const { return LocalMeshSize(p, 3, 1, hmax); }

  /// Lays the frame with its origin at `a` and its x axis towards `b`. It serves the two maps
  /// below until the next call.
  virtual void SetTangentPlane(const Point3d& a, const Point3d& b);
  /// Plane coordinates in units of h. The zone is negative where the surface faces away.
  virtual PlanePoint MapToPlane(const Point3d& p, double h) const;
  virtual Point3d MapFromPlane(const Point2d& planePoint, double h) const;

  /// Lets a surface of many pieces set aside those that cannot matter in the box.
  virtual void RestrictToBox(const SubdivBox3d& /*box*/) {}
  virtual void UndoRestriction() {}

  /// Adds triangles for display, about `facets` of them around a circle, without normals.
  virtual void ApproximateByTriangles(TriangleApproximation& result, const Box3d& box,
                                      double facets) const;
  virtual void Print(std::ostream& out) const = 0;

  double maxh = unlimitedMeshSize;              ///< The largest mesh size wanted on the surface.
  int boundaryCondition = noBoundaryCondition;  ///< Given to the faces on this surface.

protected:
  /// Where a point of the far side is put, well out of the reach of every meshing rule.
  static constexpr Point2d hiddenPlanePoint{1e8, 1e9};

  /// Sets the frame from its two points and its unit normal.
  void SetFrame(const Point3d& a, const Point3d& b, const Vec3d& normal);
  Point2d InFramePlane(const Point3d& p, double h) const;
  Point3d PointOfFramePlane(const Point2d& planePoint, double h) const;

  Point3d p1;
  Point3d p2;
  Vec3d ex;
  Vec3d ey;
  Vec3d ez;

private:
  std::string name = "noname";
  bool flipped = false;
};

/// Moves p onto the curve in which the two surfaces meet. The iteration ends where they touch.
void ProjectToEdge(const Surface& s1, const Surface& s2, Point3d& p);

/// The unit tangent ∇s1 × ∇s2 of that curve; zero where the surfaces touch.
Vec3d EdgeTangent(const Surface& s1, const Surface& s2, const Point3d& p);

}  // namespace kelmor
