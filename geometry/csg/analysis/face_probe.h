#pragma once

#include "foundation/containers/array.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

class CsgModel;
class Solid;

/// What a solid has to do with a piece of a surface.
enum class SolidSide {
  None,   ///< The piece is no face: the solid lies on both sides of it, or on neither.
  Inner,  ///< The solid lies behind the normal.
  Outer,
};

/// A face that ends at an edge, or passes through it.
struct FaceAtEdge {
  int surface = 0;  ///< A representative, see `CsgModel::Representative`.
  /// Seen against the normal, the face lies to the right of the edge instead of to the left.
  bool reversed = false;
  SolidSide side = SolidSide::None;
};

/// Finds the faces of a solid by testing points just off each side of a surface.
///
/// Signs of functions and derivatives cannot tell this where surfaces coincide or touch: an operand
/// that stands on another, a pocket cut flush, a fillet that runs out into a plane.
class FaceProbe {
public:
  /// Small against the thinnest brick of ordinary size; times `CsgModel::LengthScale`.
  static constexpr double shortReach = 1e-4;
  /// For the surroundings of p; `tangential` is the solid's tangential solid there, and outlives
  /// the probe.
  FaceProbe(const CsgModel& csgModel, const Solid& tangential, const Point3d& p);

  /// At the point q of the surface, with nothing but the probe's surfaces within `reach` of it.
  SolidSide SideAt(int surface, const Point3d& q, double reach) const;
  SolidSide SideAt(int surface, const Point3d& q) const;

  /// The faces along the curve through q with the unit tangent t. No vertex is nearer to q than
  /// `clearance`.
  Array<FaceAtEdge> FacesAt(const Point3d& q, const Vec3d& t, double clearance) const;

private:
  /// How far to step into a face when two of the surfaces touch at q; 0 when none do.
  double TangentStep(const Point3d& q) const;
  const CsgModel& model;
  const Solid& solid;
  Array<int> surfaces;
};

/// The unit vector in the surface that points to the left of the tangent t.
inline Vec3d LeftOf(const Vec3d& t, const Vec3d& normal) { return Cross(normal, t).Normalized(); }

}  // namespace kelmor
