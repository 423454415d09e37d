#include "foundation/geometry/quadratic_function3d.h"

namespace kelmor {

QuadraticFunction3d::QuadraticFunction3d(const Point3d& p, const Vec3d& v) {
  constexpr double zeroLengthGuard = 1e-12;
  const Vec3d direction = v / (v.Length() + zeroLengthGuard);
  const Vec3d t1 = direction.GetNormal();
  const Vec3d t2 = Cross(direction, t1);

  // The line is where two orthogonal planes meet: sum the squared distances (x·t − offset)².
  for (const Vec3d& t : {t1, t2}) {
    const double offset = Vec3d(p) * t;
    c0 += offset * offset;
    cx -= 2 * t.x * offset;
    cy -= 2 * t.y * offset;
    cz -= 2 * t.z * offset;
    cxx += t.x * t.x;
    cyy += t.y * t.y;
    czz += t.z * t.z;
    cxy += 2 * t.x * t.y;
    cxz += 2 * t.x * t.z;
    cyz += 2 * t.y * t.z;
  }
}

}  // namespace kelmor
