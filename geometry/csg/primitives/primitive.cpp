/*
 * Supplies the default behaviour of primitives, the point and direction tests for solids with a
 * single surface, and a factory by class name. Both tests reduce to comparing one number, the
 * value of f or its slope along the direction, with a symmetric band about 0.
 */
#include "geometry/csg/primitives/primitive.h"

#include <algorithm>
#include <cmath>

#include "foundation/messages/messages.h"
#include "geometry/csg/primitives/brick.h"
#include "geometry/csg/primitives/cone.h"
#include "geometry/csg/primitives/cylinder.h"
#include "geometry/csg/primitives/plain.h"
#include "geometry/csg/primitives/sphere.h"

namespace kelmor {

namespace {

constexpr double largestCoefficient = 1e30;

// With eps = 0.1, −0.1 is Inside, 0.05 Boundary and 0.1 Outside. With eps = 0 nothing is Boundary,
// since 0 itself already counts as Inside.
Location ClassifyValue(double value, double eps) {
  if (value <= -eps) return Location::Inside;
  return value < eps ? Location::Boundary : Location::Outside;
}

}  // namespace

void Primitive::UndoRestriction() {
  for (SurfaceUse& use : surfaces) use.active = true;
}

PrimitiveData Primitive::GetPrimitiveData() const { return {"undef", {}}; }

bool Primitive::SetPrimitiveData(std::span<const double> /*coefficients*/) { return false; }

bool Primitive::AreCoefficients(std::span<const double> numbers, std::size_t count) {
  // A NaN fails the comparison, so it is refused along with numbers that are too large.
  return numbers.size() == count && std::all_of(numbers.begin(), numbers.end(), [](double number) {
           return std::abs(number) <= largestCoefficient;
         });
}

Location OneSurfacePrimitive::ClassifyPoint(const Point3d& p, double eps) const {
  return ClassifyValue(Value(p), eps);
}

Location OneSurfacePrimitive::ClassifyDirection(const Point3d& p, const Vec3d& v,
                                                double /*eps*/) const {
  // The rate at which f changes along v: positive leads outside. It grows with the length of v,
  // and is a slope, so the distance eps has no part in it.
  return ClassifyValue(Gradient(p) * v, directionEps);
}

std::unique_ptr<Primitive> CreatePrimitive(std::string_view className) {
  constexpr Point3d origin;
  constexpr Point3d unitX(1, 0, 0);
  if (className == "sphere") return std::make_unique<Sphere>(origin, 1);
  if (className == "plane") return std::make_unique<Plain>(origin, Vec3d(0, 0, 1));
  if (className == "cylinder") return std::make_unique<Cylinder>(origin, unitX, 1);
  if (className == "cone") return std::make_unique<Cone>(origin, unitX, 0.5, 0.2);
  if (className == "brick") {
    return std::make_unique<Brick>(origin, unitX, Point3d(0, 1, 0), Point3d(0, 0, 1));
  }
  OutputMessage(Join("cannot create primitive ", className, "\n"));
  return nullptr;
}

}  // namespace kelmor
