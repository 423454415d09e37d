/*
 * Checks how a CSG model keeps named primitives, solids and top-level entries: defining and
 * redefining them, writing and reading them as text, and making triangles for display. A test
 * fills the fixture's one model, by name or by parsing statements, and then reads it back as an
 * expression, a saved text, a point class or an area. Refusals count as much as successes, since a
 * definition that is refused must leave the model as it was. The helpers only read, so the solids,
 * entries or triangles they ask for have to be there first.
 */
#include <numbers>
#include <sstream>

#include "tests/geometry/csg/csg_fixture.h"
#include "tests/geometry/csg/random_parts.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

class Model : public CsgTest {
protected:
  void AddPrimitives() {
    ASSERT_TRUE(model.AddPrimitive("a", CreatePrimitive("sphere")));
    ASSERT_TRUE(model.AddPrimitive("b", CreatePrimitive("brick")));
    ASSERT_TRUE(model.AddPrimitive("c", CreatePrimitive("plane")));
  }

  // The name must be defined: an unknown one gives a null solid, which is dereferenced here.
  std::string Expression(const std::string& name) const {
    std::ostringstream text;
    model.GetSolid(name)->GetSolidData(text, true);
    return text.str();
  }

  std::string Saved() const {
    std::ostringstream text;
    EXPECT_TRUE(model.Save(text)) << output.Text();
    return text.str();
  }

  // CalcTriangleApproximation must have run since the entry was added, because an entry without
  // triangles gives a null pointer.
  double DisplayedArea(int entry) const {
    const TriangleApproximation& shown = *model.GetTriangleApproximation(entry);
    double area = 0;
    for (const auto& triangle : shown.triangles) {
      const auto corner = [&](int k) { return shown.points[triangle.vertices[k]]; };
      area += 0.5 * Cross(corner(1) - corner(0), corner(2) - corner(0)).Length();
    }
    return area;
  }
};

TEST_F(Model, AReducedSolidAgreesWithTheWholeInsideItsBox) {
  RandomGeometry random(1);
  for (unsigned seed = 1; seed <= 10; ++seed) {
    model.Clean();
    ASSERT_EQ(ParseGeometry(RandomPart(seed, Placement::General), model), ParseResult::Accepted);
    const Solid& solid = *model.GetSolid("part");
    for (int i = 0; i < 300; ++i) {
      const Point3d centre(random.Real(-1, 4), random.Real(-1, 3), random.Real(-1, 2));
      const SubdivBox3d box = Enlarged(Box3d(centre), 0.4);
      const SubSolid reduced = solid.ReducedSolid(box);
      // Corners are numbered from 1 to 8, so i = 9 takes corner 2.
      const Point3d p = box.GetCorner(1 + i % 8);
      // Without a reduced solid the whole box is of one class, which must then be that of its
      // corner too.
      ASSERT_EQ(solid.ClassifyPoint(p, 0),
                reduced ? reduced->ClassifyPoint(p, 0) : solid.ClassifyBox(box));
    }
  }
}

TEST_F(Model, AndBindsTighterThanOrInSolidData) {
  AddPrimitives();
  const std::pair<const char*, const char*> cases[] = {
      {"a AND b OR c", "((a AND b) OR c)"},
      {"a OR b AND c", "(a OR (b AND c))"},
      {"a OR b OR c", "(a OR (b OR c))"},
      {"NOT a AND b", "(NOT a AND b)"},
      {"NOT(a OR b]AND c ", "(NOT (a OR b) AND c)"}};
  for (const auto& [text, structure] : cases) {
    ASSERT_TRUE(model.SetSolidData("d", text)) << text;
    EXPECT_EQ(Expression("d"), structure);
  }
  // Operators in lower case and names that are not defined are refused like incomplete text, and
  // no refusal may leave a half-made e behind.
  for (const char* text : {"", "a AND", "a AND x", "a and b", "a_b"}) {
    EXPECT_FALSE(model.SetSolidData("e", text)) << text;
  }
  EXPECT_EQ(model.GetSolid("e"), nullptr);
}

TEST_F(Model, EveryRedefinitionReachesOlderUses) {
  AddPrimitives();
  ASSERT_TRUE(model.SetSolidData("inner", "a"));
  ASSERT_TRUE(model.SetSolidData("outer", "NOT inner"));
  model.AddTopLevelEntry(*model.GetSolid("inner"));
  ASSERT_TRUE(model.SetSolidData("inner", "b"));
  ASSERT_TRUE(model.SetSolidData("inner", "c"));

  // The point lies below the plane c but outside the unit sphere a, so both answers come out right
  // only if outer and the entry follow inner past its first definition.
  const Point3d below(5, 5, -5);
  EXPECT_FALSE(model.GetSolid("outer")->ContainsPoint(below, 0));
  EXPECT_TRUE(model.GetTopLevelEntry(1).solid->ContainsPoint(below, 0));

  // As outer is NOT inner, this would make inner contain itself; so would the next line, as inner
  // is c. The three after it treat a taken name, or a solid, as a primitive.
  EXPECT_FALSE(model.SetSolidData("inner", "a AND outer"));
  EXPECT_FALSE(model.SetSolidData("c", "inner"));
  EXPECT_FALSE(model.AddPrimitive("a", CreatePrimitive("cone")));
  EXPECT_FALSE(model.Load("primitive inner sphere 4 0 0 0 1"));
  EXPECT_FALSE(model.SetPrimitiveData("inner", std::array{0.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(Expression("inner"), "c");
  // One for the sphere, six for the brick and one for the plane; the refused cone and sphere add
  // none.
  EXPECT_EQ(model.GetNSurfaces(), 8);
}

TEST_F(Model, LoadReadsExactlyWhatSaveWrites) {
  AddPrimitives();
  // A third has no finite decimal form, so the exact comparison of surface values below needs Save
  // to write enough digits to give back the same double.
  ASSERT_TRUE(model.SetPrimitiveData("c", std::array{0.1, 1.0 / 3, 1e-9, 1.0, 2.0, 7.0}));
  ASSERT_TRUE(model.SetSolidData("first", "a"));
  ASSERT_TRUE(model.SetSolidData("later", "b AND NOT c"));
  // Now first uses a solid defined after it. Load knows only the names it has already read, so
  // Save has to write later ahead of first.
  ASSERT_TRUE(model.SetSolidData("first", "a OR later"));
  model.SetBoundingBox({-0.01, 2, -3, 4, -5, 6});
  ASSERT_TRUE(
      model.Load("toplevel surface later b,2 0 0.1 0 1 0  toplevel solid first 1 0 0 0 1\n"
                 "identify periodic b,1 b,2  identify close surface b,3 b,4\n"
                 "identify closeedges c,1 b,5 b,6  end  solid ignored a"));

  const std::string text = Saved();
  EXPECT_THAT(text, HasSubstr("primitive a sphere  4 0 0 0 1\n"));
  EXPECT_THAT(text, HasSubstr("solid later (b AND NOT c)\nsolid first (a OR later)\n"
                              "toplevel surface later b,2 0 0.1 0 1 0 \n"));
  EXPECT_THAT(text, HasSubstr("close surface b,3 b,4\nidentify closeedges c,1 b,5 b,6\nend\n"));

  CsgModel copy;
  std::ostringstream again;
  ASSERT_TRUE(copy.Load(text));
  ASSERT_TRUE(copy.Save(again));
  EXPECT_EQ(copy.GetSurface("c,1")->Value({1, 2, 3}), model.GetSurface("c,1")->Value({1, 2, 3}));
  EXPECT_EQ(again.str().size(), text.size());
}

TEST_F(Model, SaveRefusesWhatLoadCouldNotRead) {
  std::ostringstream text;
  // The sphere is written in place and has no name by which a saved solid could refer to it.
  Define("sphere(0,0,0;1)");
  EXPECT_FALSE(model.Save(text));
  model.Clean();
  ASSERT_TRUE(model.AddPrimitive("two words", CreatePrimitive("sphere")));
  EXPECT_FALSE(model.Save(text));
  // Both refusals share this stream, so Save has to decide before it writes a single character.
  EXPECT_EQ(text.str(), "");
}

TEST_F(Model, PrintShowsAModelThatCannotBeSaved) {
  ASSERT_EQ(Parse("solid a = sphere(0,0,0;1) and plane(0,0,0;0,0,1); tlo a;"),
            ParseResult::Accepted);
  std::ostringstream saved;
  ASSERT_FALSE(model.Save(saved));
  std::ostringstream printed;
  model.Print(printed);
  EXPECT_THAT(printed.str(), HasSubstr("\nsolid a ((noname) AND (noname))\ntoplevel solid a "));
  EXPECT_TRUE(printed.str().ends_with("\nend\n"));
}

TEST_F(Model, LoadNamesTheLineOfAMistake) {
  for (const char* mistake :
       {"primitive b sphere 3 0 0 0", "primitive b sphere 4 0 0 0 -1", "primitive b torus 0",
        "primitive b sphere 2000000000", "solid b (a AND x)", "solid b a_x", "solid a NOT a",
        "toplevel solid x 0 0 0 0 0", "toplevel surface a x 0 0 0 0 0", "toplevel solid a 0 0",
        "identify periodic a,1 x", "boundingbox 0 0 0 1 1 nan"}) {
    const CapturedOutput messages;
    model.Clean();
    EXPECT_FALSE(model.Load(Join("primitive a sphere 4 0 0 0 1\n", mistake), "m.klg")) << mistake;
    EXPECT_THAT(messages.Text(), testing::ContainsRegex("FILE ERROR: m.klg.*2")) << mistake;
  }
}

TEST_F(Model, ARepeatedPrimitiveKeepsItsSurfaceNumbers) {
  ASSERT_TRUE(
      model.Load("primitive a sphere 4 0 0 0 1  primitive b plane 6 0 0 0 0 0 1\n"
                 "solid c a AND b  primitive a sphere 4 0 0 0 2"));
  Array<int> numbers;
  model.GetSolid("c")->GetSurfaceIndices(numbers);
  EXPECT_THAT(numbers, testing::ElementsAre(1, 2));
  EXPECT_TRUE(model.GetSurface(1)->IsOnSurface({2, 0, 0}, 1e-9));
  // Inside the sphere of radius 2 but not of radius 1, so c must see the repeated primitive.
  EXPECT_TRUE(model.GetSolid("c")->ContainsPoint({0, 0, -1.5}, 0));
}

TEST_F(Model, DisplayTrianglesCoverTheBoundaryWithOutwardNormals) {
  constexpr double pi = std::numbers::pi;
  ASSERT_EQ(Parse("solid top = plane(0,0,1;0,0,1);"
                  "solid a = orthobrick(0,0,0;3,2,2) and top and not sphere(1,1,1;0.5);"
                  "tlo a; tlo a top;"),
            ParseResult::Accepted);
  for (const double detail : {0.01, 0.0, -1.0}) {
    model.CalcTriangleApproximation(model.GetBoundingBox(), detail, 30);
    // The block cut at height 1 has the area 2 * (6 + 3 + 2) = 22. The half ball takes a disc of
    // pi/4 from the top and adds a bowl of pi/2.
    EXPECT_NEAR(DisplayedArea(1), 22 + pi / 4, 0.03);
    EXPECT_NEAR(DisplayedArea(2), 6 - pi / 4, 0.03);
  }
  const TriangleApproximation& shown = *model.GetTriangleApproximation(1);
  // From a normal that pointed inwards, the step of 0.01 would end deeper inside than the
  // tolerance of 0.005.
  for (const int i : shown.points.Indices()) {
    ASSERT_FALSE(model.GetSolid("a")->ContainsPointStrictly(
        shown.points[i] + 0.01 * shown.normals[i], 0.005));
  }

  model.RemoveTopLevelEntry(*model.GetSolid("a"));
  // The sheet moves up from entry 2 to entry 1 and keeps its triangles, while a solid that is
  // added again starts without any.
  EXPECT_NEAR(DisplayedArea(1), 6 - pi / 4, 0.03);
  EXPECT_EQ(model.GetTriangleApproximation(model.AddTopLevelEntry(*model.GetSolid("a"))), nullptr);
}

}  // namespace
}  // namespace kelmor
