#pragma once

#include <vector>

#include "foundation/minimize/min_function.h"
#include "mesh/surface_element.h"

namespace kelmor {

class MeshOptimize2d;

/// The surroundings of the surface point that is being moved.
struct SurfaceSmoothingState {
  static constexpr int movingPoint = 1;

  struct Neighbour {
    SurfaceElement element;  ///< In the point numbers of this state.
    int node = 0;            ///< At which it has the moving point.
    int next = 0;            ///< The two points that follow that node.
    int afterNext = 0;
    double size = 0;  ///< The mesh size that the element should have.
  };

  /// Starts anew at a point of a surface, with its tangent plane.
  void Reset(const Point3d& p, const Vec3d& surfaceNormal);
  /// Adds an element of the mesh, which has the moving point at `node`.
  void AddElement(const SurfaceElement& element, int node, const Array<Point3d>& meshPoints,
                  double size);
  /// The point with these coordinates in the tangent plane.
  Point3d InTangentPlane(double x1, double x2) const {
    return origin + (x1 * tangent1 + x2 * tangent2);
  }

  MeshOptimize2d& optimizer;
  int surfaceNumber = 0;
  int surfaceNumber2 = 0;  ///< For a point on the edge between two surfaces.

  Point3d origin{};  ///< Where the point was.
  Vec3d normal{};
  Vec3d tangent1{};
  Vec3d tangent2{};

  std::vector<Neighbour> neighbours{};
  Array<Point3d> points{};
  Array<Point2d> planePoints{};  ///< The same, projected into the tangent plane.
};

/// A badness of the elements around the moving point, as a function of where it goes.
class SurfaceObjective : public MinFunction {
public:
  explicit SurfaceObjective(SurfaceSmoothingState& smoothingState) : state(smoothingState) {}

  double Func(const Vector& x) const override;
  bool DerivComesFromGradient() const override { return true; }

protected:
  SurfaceSmoothingState& state;
};

/// The triangle badness, over the two coordinates of the tangent plane.
class Opti2SurfaceMinFunction final : public SurfaceObjective {
public:
  using SurfaceObjective::SurfaceObjective;
  double FuncGrad(const Vector& x, Vector& g) const override;
};

/// The Jacobian badness, which also suits quadrilaterals, over the same coordinates.
class Opti2SurfaceMinFunctionJacobian final : public SurfaceObjective {
public:
  using SurfaceObjective::SurfaceObjective;
  double FuncGrad(const Vector& x, Vector& g) const override;
};

/// The triangle badness of a point that slides along the edge between two surfaces, over the one
/// coordinate along `tangent1`.
class Opti2EdgeMinFunction final : public SurfaceObjective {
public:
  using SurfaceObjective::SurfaceObjective;
  double FuncGrad(const Vector& x, Vector& g) const override;
};

}  // namespace kelmor
