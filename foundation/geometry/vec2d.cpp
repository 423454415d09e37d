/*
 * Gives plane angles as a full turn on top of atan2, and holds the printing and the division
 * report that the header only declares.
 */
#include "foundation/geometry/vec2d.h"

#include <numbers>
#include <ostream>

#include "foundation/messages/report_error.h"

namespace kelmor {
namespace {

double WrapNegative(double angle) { return angle < 0 ? angle + 2 * std::numbers::pi : angle; }

}  // namespace

void Vec2d::ReportDivisionByZero() { ReportError("Vec2d::operator /=: Division by zero"); }

double Angle(const Vec2d& v) {
  // atan2 tells the signed zeros apart.
  return v == Vec2d() ? 0 : WrapNegative(std::atan2(v.y, v.x));
}

// One added turn is enough, as both angles lie between 0 and 2π: from 270° to 90° the difference
// -180° becomes 180°.
double Angle(const Vec2d& a, const Vec2d& b) { return WrapNegative(Angle(b) - Angle(a)); }

std::ostream& operator<<(std::ostream& out, const Point2d& p) { return out << Vec2d(p.x, p.y); }

std::ostream& operator<<(std::ostream& out, const Vec2d& v) {
  return out << '(' << v.x << ", " << v.y << ')';
}

}  // namespace kelmor
