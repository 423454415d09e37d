#pragma once

#include <array>

#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// The affine map p → matrix·p + offset; the identity by default.
struct Transformation3d {
  std::array<Vec3d, 3> matrix{Vec3d(1, 0, 0), Vec3d(0, 1, 0), Vec3d(0, 0, 1)};  ///< The rows.
  Vec3d offset;

  constexpr Transformation3d() = default;
  constexpr explicit Transformation3d(const Vec3d& translation) : offset(translation) {}

  /// A vector is a difference of points, so the offset does not act on it.
  constexpr Vec3d Transform(const Vec3d& v) const {
    return {matrix[0] * v, matrix[1] * v, matrix[2] * v};
  }
  constexpr Point3d Transform(const Point3d& p) const {
    return Point3d(Transform(Vec3d(p)) + offset);
  }
};

}  // namespace kelmor
