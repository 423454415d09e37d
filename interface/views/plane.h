#pragma once

#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// The points at which `normal * p + offset` vanishes. Clipping keeps the positive side.
struct Plane {
  double ValueAt(const Point3d& p) const { return normal * Vec3d(p) + offset; }
  bool operator==(const Plane&) const = default;

  Vec3d normal;
  double offset = 0;
};

}  // namespace kelmor
