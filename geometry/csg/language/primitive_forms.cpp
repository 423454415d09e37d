/*
 * Turns the text of one primitive into an object, checking the numbers on the way so that
 * degenerate shapes are refused with a message. Quadrics are driven by a table of keywords and
 * number patterns, while bricks, polyhedra and revolutions have readers of their own. These may
 * still hand back an object after a failure; the entry point at the end replaces it by null, so
 * callers need to test only the pointer.
 */
#include "geometry/csg/language/primitive_forms.h"

#include <algorithm>
#include <cmath>

#include "foundation/messages/messages.h"
#include "geometry/csg/language/token_stream.h"
#include "geometry/csg/primitives/brick.h"
#include "geometry/csg/primitives/polyhedra.h"
#include "geometry/csg/primitives/revolution.h"

namespace kelmor {

namespace {

// In a pattern each "n" stands for a number and the other characters for themselves. The
// requirement completes the message "a ... needs ...".
struct QuadricForm {
  std::string_view keyword;
  std::string_view pattern;
  std::string_view requirement;
};

constexpr QuadricForm quadricForms[] = {
    {"sphere", "(n,n,n;n)", "a positive radius"},
    {"plane", "(n,n,n;n,n,n)", "a normal that is not zero"},
    {"cylinder", "(n,n,n;n,n,n;n)", "two different axis points and a positive radius"},
    {"cone", "(n,n,n;n;n,n,n;n)",
     "two different axis points, no negative radius and a positive one"},
};

// A polyhedron's face with a smaller sine at its first corner has no usable normal.
constexpr double flatFaceSine = 1e-10;

std::unique_ptr<Primitive> ReadQuadric(TokenStream& in, const QuadricForm& form) {
  std::vector<double> numbers = in.ReadNumbers(form.pattern);
  if (in.Failed()) return nullptr;
  // The language puts each radius of a cone after its point, the primitive's data after both.
  if (form.keyword == "cone") std::rotate(&numbers[3], &numbers[4], &numbers[7]);

  std::unique_ptr<Primitive> primitive = CreatePrimitive(form.keyword);
  if (!primitive->SetPrimitiveData(numbers))
    in.Fail("a ", form.keyword, " needs ", form.requirement);
  return primitive;
}

std::unique_ptr<Primitive> ReadOrthoBrick(TokenStream& in) {
  const std::vector<double> x = in.ReadNumbers("(n,n,n;n,n,n)");
  const SubdivBox3d box(Box3d({x[0], x[1], x[2]}, {x[3], x[4], x[5]}));
  if (box.inner < Primitive::smallestLength) {
    in.Fail("the corners of an orthobrick must differ in x, y and z");
    return nullptr;
  }
  return std::make_unique<OrthoBrick>(box.PMin(), box.PMax());
}

void AddTriangle(TokenStream& in, Polyhedra& polyhedron, const std::array<double, 3>& numbers) {
  const Array<Point3d>& points = polyhedron.Points();
  for (const double number : numbers) {
    // Tested before the conversion to int, which is undefined for values out of range. With 4
    // points, 0 and 5 are refused.
    if (number < 1 || number >= points.Size() + 1) in.Fail("the polyhedron has no point ", number);
  }
  if (in.Failed()) return;

  const auto corner = [&](int k) { return static_cast<int>(numbers[k]); };
  const Vec3d edge1 = points[corner(1)] - points[corner(0)];
  const Vec3d edge2 = points[corner(2)] - points[corner(0)];
  // The edges are normalized first, so the length of the product is the sine of the angle and the
  // test does not depend on the size of the face.
  if (Cross(edge1.Normalized(), edge2.Normalized()).Length() < flatFaceSine) {
    return in.Fail("the face ", corner(0), ", ", corner(1), ", ", corner(2), " has no area");
  }
  polyhedron.AddFace(corner(0), corner(1), corner(2));
}

// A face with four corners is split along the diagonal from its first: 1, 2, 3, 4 gives the
// triangles 1, 2, 3 and 1, 3, 4, which run round in the same sense.
void ReadFace(TokenStream& in, Polyhedra& polyhedron) {
  const auto [a, b, c] = in.ReadPoint();
  const std::optional<double> d = in.Accept(",") ? std::optional(in.ReadNumber()) : std::nullopt;
  if (in.Failed()) return;

  AddTriangle(in, polyhedron, {a, b, c});
  if (d) {
    AddTriangle(in, polyhedron, {a, c, *d});
    OutputMessage(Join("face, 1 = ", a, " ", b, " ", c, " ", *d, "\n", a, b, c, *d, "\n"));
  } else {
    OutputMessage(Join(a, " ", b, " ", c, "\n"));
  }
}

std::unique_ptr<Primitive> ReadPolyhedron(TokenStream& in) {
  auto polyhedron = std::make_unique<Polyhedra>();
  in.Expect("(");
  do {
    const Point3d p = in.ReadPoint();
    in.Expect(";");
    if (in.Failed()) return nullptr;
    polyhedron->AddPoint(p);
    OutputMessage(Join(" ", p.x, " ", p.y, " ", p.z, "\n"));
  } while (!in.Accept(";"));

  do {
    ReadFace(in, *polyhedron);
  } while (in.Accept(";"));
  in.Expect(")");

  if (!polyhedron->IsClosed()) {
    in.Fail("the polyhedron is not closed, or some of its faces are turned inward");
  }
  // The sign of the volume tells the orientation only for a closed surface, hence the order of the
  // two tests.
  if (polyhedron->Volume() <= 0) {
    in.Fail("the faces of the polyhedron are turned inward: list their corners counter-clockwise ",
            "as seen from outside");
  }
  return polyhedron;
}

void CheckProfileSide(TokenStream& in, const Point2d& from, const Point2d& to) {
  // Below this slope against the radial direction, the cone's coefficients drown in rounding.
  constexpr double smallestAdvance = 1e-9;
  // Relative to the length of the side: from (2,0) to (2,3) the advance 0 is below 3e-9 and fails.
  // Equality is included so that two equal points, with advance and distance both 0, fail as well.
  if (std::abs(to.x - from.x) <= smallestAdvance * Dist(from, to)) {
    in.Fail("the profile segment at ", to.x, " is perpendicular to the axis");
  }
}

std::unique_ptr<Primitive> ReadRevolution(TokenStream& in) {
  const std::vector<double> x = in.ReadNumbers("(n,n,n;n,n,n;");
  const Point3d from(x[0], x[1], x[2]);
  const Point3d to(x[3], x[4], x[5]);
  if (Dist(from, to) < Primitive::smallestLength) {
    in.Fail("a revolution needs two different axis points");
  }
  if (in.Failed()) return nullptr;

  auto revolution = std::make_unique<Revolution>(from, to);
  // Refers to the revolution's own list, so it shows each point as soon as AddPoint has added it.
  const Array<Point2d>& profile = revolution->Profile();
  do {
    const std::vector<double> point = in.ReadNumbers("n,n");
    if (point[1] < 0) in.Fail("a profile point has the negative radius ", point[1]);
    if (in.Failed()) return nullptr;
    const int count = revolution->AddPoint(point[0], point[1]);
    OutputMessage(Join(" ", point[0], " ", point[1], "\n"));
    // The count is also the index of the newest point, and the first point has no side to check
    // yet.
    if (count > 1) CheckProfileSide(in, profile[count - 1], profile[count]);
  } while (in.Accept(";"));
  in.Expect(")");

  // The profile is closed by a side from its last point to its first. A single point is compared
  // with itself here and so refused.
  CheckProfileSide(in, profile.Last(), profile[1]);
  if (revolution->ProfileArea() == 0) in.Fail("the profile encloses no area");
  if (in.Failed()) return nullptr;
  // Called only once the profile is complete and has passed every check.
  revolution->Finish();
  return revolution;
}

std::unique_ptr<Primitive> ReadAnyForm(TokenStream& in) {
  for (const QuadricForm& form : quadricForms) {
    if (in.Accept(form.keyword)) return ReadQuadric(in, form);
  }
  if (in.Accept("orthobrick")) return ReadOrthoBrick(in);
  if (in.Accept("polyhedron")) return ReadPolyhedron(in);
  if (in.Accept("revolution")) return ReadRevolution(in);
  in.FailExpecting("a solid");
  return nullptr;
}

}  // namespace

std::unique_ptr<Primitive> ReadPrimitiveForm(TokenStream& in) {
  std::unique_ptr<Primitive> primitive = ReadAnyForm(in);
  if (in.Failed()) return nullptr;
  return primitive;
}

}  // namespace kelmor
