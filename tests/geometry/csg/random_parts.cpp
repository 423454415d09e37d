/*
 * Writes the text of random CSG parts and estimates the volume of a solid by counting the sample
 * points inside it. A part begins as a block or a round bar and gains features placed relative to
 * the enclosing block, whose size has to be drawn first. The numbers come from one generator in a
 * fixed order, so seed and placement determine the text, and adding or moving a draw changes the
 * parts that existing seeds give.
 */
#include "tests/geometry/csg/random_parts.h"

#include <cmath>
#include <random>

#include "foundation/messages/simple_string.h"
#include "foundation/text/numbers.h"
#include "geometry/csg/model/solid.h"

namespace kelmor {

namespace {

std::string Text(double x) { return FormatExact(x); }
std::string Text(const Vec3d& v) { return Join(Text(v.x), ",", Text(v.y), ",", Text(v.z)); }

std::string Plane(const Vec3d& p, const Vec3d& normal) {
  return Join("plane(", Text(p), ";", Text(normal), ")");
}

// Each plane's normal points away from the other end, so the piece from a to b is what stays. The
// two points must differ, or the normals vanish.
std::string Between(const std::string& solid, const Vec3d& a, const Vec3d& b) {
  return Join("(", solid, " and ", Plane(a, a - b), " and ", Plane(b, b - a), ")");
}

std::string Cylinder(const Vec3d& a, const Vec3d& b, double radius) {
  return Join("cylinder(", Text(a), ";", Text(b), ";", Text(radius), ")");
}

class PartMaker {
public:
  PartMaker(unsigned seed, Placement placement)
      : random(seed), onGrid(placement == Placement::OnGrid) {}

  std::string Make() {
    size = Vector({2, 1.5, 1}, {4, 3, 2});
    std::string part = Join("orthobrick(0,0,0;", Text(size), ")");
    if (Choice(3) == 0) {
      // The block is made square across first, so that a bar of radius size.z / 2 touches its four
      // long sides.
      size.y = size.z;
      const Vec3d end(0, size.y / 2, size.z / 2);
      const Vec3d otherEnd = end + Vec3d(size.x, 0, 0);
      part = Between(Cylinder(end, otherEnd, size.z / 2), end, otherEnd);
    }
    for (int count = 2 + Choice(3); count > 0; --count) part += "\n  " + Feature();
    return "algebraic3d\nsolid part = " + part + ";\ntlo part;\n";
  }

private:
  int Choice(int count) { return static_cast<int>(random() % count); }

  double Number(double low, double high) {
    const double x = low + (high - low) * std::ldexp(static_cast<double>(random()), -32);
    // Rounding to quarters can pass the given limits: 0.3 and 0.15 both become 0.25, and 0.1
    // becomes 0.
    return onGrid ? std::round(4 * x) / 4 : x;
  }

  Vec3d Vector(const Vec3d& low, const Vec3d& high) {
    Vec3d v;
    for (int axis = 1; axis <= 3; ++axis) v.X(axis) = Number(low.X(axis), high.X(axis));
    return v;
  }

  std::string Feature() {
    // A point on a side of the enclosing block, and a direction that leaves the block there.
    const int axis = 1 + Choice(3);
    const int side = Choice(2);
    Vec3d foot = Vector(0.1 * size, 0.9 * size);
    foot.X(axis) = side * size.X(axis);
    // On the grid the direction stays parallel to an axis. Otherwise it may lean, but the next
    // line still makes it leave the block, with -1 on side 0 and 1 on side 1.
    Vec3d out = !onGrid && Choice(2) == 0 ? Vector({-0.4, -0.4, -0.4}, {0.4, 0.4, 0.4}) : Vec3d();
    out.X(axis) = 2 * side - 1;

    const double radius = Number(0.15, 0.5);
    const Vec3d inner = foot - Number(onGrid ? 0 : 0.3, 0.8) * out;
    const Vec3d outer = foot + Number(0.3, 0.9) * out;
    const Vec3d half = Vector({0.2, 0.2, 0.2}, {0.7, 0.7, 0.7});
    const Vec3d centre = foot + Number(-0.15, 0.15) * out;
    const std::string brick =
        Join("orthobrick(", Text(centre - half), ";", Text(centre + half), ")");
    const std::string ball = Join("sphere(", Text(centre), ";", Text(radius + 0.25), ")");
    const std::string pin = Between(Cylinder(inner, outer, radius), inner, outer);
    const auto taper = [&](double innerRadius, double outerRadius) {
      return Between(Join("cone(", Text(inner), ";", Text(innerRadius), ";", Text(outer), ";",
                          Text(outerRadius), ")"),
                     inner, outer);
    };
    // All texts are built before one is picked, so the chamfer's draws are used up in any case.
    // The bare cylinder cuts right through the part, while the pin ends at inner. Added tapers
    // narrow outward and cut ones widen.
    const std::string features[] = {"or " + pin,
                                    "or " + brick,
                                    "or " + ball,
                                    "or " + taper(radius + 0.25, radius),
                                    "and not " + Cylinder(inner, outer, radius),
                                    "and not " + pin,
                                    "and not " + brick,
                                    "and not " + ball,
                                    "and not " + taper(radius, radius + 0.25),
                                    "and " + Chamfer()};
    return features[Choice(std::size(features))];
  }

  /// Cuts off an edge or a corner of the enclosing block.
  std::string Chamfer() {
    Vec3d corner;
    Vec3d normal;
    // The value 0 matches no axis, so all three normal components are set and a corner is cut.
    // With 1 to 3 one component stays 0, which cuts an edge parallel to that axis.
    const int along = Choice(4);
    for (int axis = 1; axis <= 3; ++axis) {
      const int side = Choice(2);
      corner.X(axis) = side * size.X(axis);
      normal.X(axis) = axis == along ? 0 : (2 * side - 1) * Number(0.6, 1);
    }
    return Plane(corner - Number(0.2, 0.5) * normal, normal);
  }

  std::mt19937 random;
  const bool onGrid;
  Vec3d size;
};

}  // namespace

std::string RandomPart(unsigned seed, Placement placement) {
  return PartMaker(seed, placement).Make();
}

// The box must enclose the solid, since volume beyond it is not counted, and samples must be above
// 0 for the final division.
double SampledVolume(const Solid& solid, const Box3d& box, int samples) {
  // Steps by the inverse powers of the root of x⁴ = x + 1 fill a cube more evenly than chance.
  constexpr Vec3d step(0.8191725133961645, 0.6710436067037893, 0.5497004779019703);
  const Vec3d size = box.PMax() - box.PMin();
  int inside = 0;
  for (int i = 1; i <= samples; ++i) {
    Point3d p = box.PMin();
    for (int axis = 1; axis <= 3; ++axis) {
      const double position = i * step.X(axis);
      // Only the fraction is used, which keeps the point within the box: along x it is 0.819 for i
      // = 1, and 1.638 wraps to 0.638 for i = 2.
      p.X(axis) += (position - std::floor(position)) * size.X(axis);
    }
    inside += solid.ContainsPoint(p, 0);
  }
  return size.x * size.y * size.z * inside / samples;
}

}  // namespace kelmor
