/*
 * Holds the out-of-line part of the 3D vectors: the division report, a unit normal, the angle and
 * printing.
 */
#include "foundation/geometry/vec3d.h"

#include <ostream>

#include "foundation/messages/messages.h"

namespace kelmor {

void Vec3d::ReportDivisionByZero(double vx, double vy, double vz) {
  *errorOut << "Vec div by 0, v = " << Vec3d(vx, vy, vz) << std::endl;
}

Vec3d Vec3d::GetNormal() const {
  // Dropping the smaller of x and z keeps the result from vanishing: (0, 0, 2) gives (0, 2, 0)
  // here, but zero by the other branch.
  const Vec3d normal = std::abs(z) >= std::abs(x) ? Vec3d(0, z, -y) : Vec3d(-y, x, 0);
  const double length = normal.Length();
  return length != 0 ? normal / length : Vec3d(1, 0, 0);
}

double Angle(const Vec3d& a, const Vec3d& b) {
  // Rounding can push the quotient just past 1, where acos has no value.
  return std::acos(std::clamp(a * b / (a.Length() * b.Length()), -1.0, 1.0));
}

std::ostream& operator<<(std::ostream& out, const Point3d& p) { return out << Vec3d(p); }

std::ostream& operator<<(std::ostream& out, const Vec3d& v) {
  return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace kelmor
