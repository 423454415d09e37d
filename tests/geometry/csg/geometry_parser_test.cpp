#include <sstream>

#include "geometry/csg/identifications/identification.h"
#include "tests/geometry/csg/csg_fixture.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

class GeometryLanguage : public CsgTest {
protected:
  static std::string Repeat(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
  }
};

TEST_F(GeometryLanguage, AndAndOrRankAlikeBelowNot) {
  // Operators of equal rank group from the left, so "a or b and c" becomes ((a OR b) AND c). A
  // count of 2.5 adds two copies, which print as (noname), and a count of 0 leaves just the
  // original.
  const std::pair<const char*, const char*> cases[] = {
      {"a or b and c", "((a OR b) AND c)"},
      {"a and b or c", "((a AND b) OR c)"},
      {"not a and not not b", "(NOT a AND NOT NOT b)"},
      {"a and not (b or (c))", "(a AND NOT (b OR c))"},
      {"multitranslate(1,0,0;2.5;a)", "((a OR (noname)) OR (noname))"},
      {"multitranslate(1,0,0;0;a or b) and c", "((a OR b) AND c)"},
  };
  for (const auto& [expression, structure] : cases) {
    // Structures print a, b and c by name instead of expanding them, so all three can be the same
    // ball and still be told apart.
    ASSERT_EQ(Parse(Join("solid a = sphere(0,0,0;1); solid b = a; solid c = a;",
                         "solid d = ", expression, ";")),
              ParseResult::Accepted);
    std::ostringstream text;
    model.GetSolid("d")->GetSolidData(text, true);
    EXPECT_EQ(text.str(), structure);
  }
}

TEST_F(GeometryLanguage, ReadsEveryStatement) {
  ASSERT_EQ(Parse("## hello\r\n"
                  "solid planes = plain(0,0,-1.5e0;0,0,-.5) -bc=7 -other=[x,y] -flag;\r\n"
                  "solid top = plane(0,0,+2.;0,0,1);\n"
                  "solid all1 = planes and top and cone(0,0,0;3;0,0,1;2) -bc=8 -maxh=0.5;\n"
                  "solid moved = translate(1,0,0;all1) -maxh=-1;\n"
                  "tlo moved top -col=[1,0.5,0] -transparent;\n"
                  "singular edge 2 top all1; singular point 5 top all1 moved;\n"
                  "identify periodic planes top; identify closesurfaces planes top -x=1;\n"
                  "identify closeedges moved planes top;\n"
                  "boundingbox(-1,-20,-3;4,5,6); point(1,2,3); # no line end"),
            ParseResult::Accepted);
  EXPECT_THAT(output.Text(), HasSubstr(" hello"));
  EXPECT_THAT(output.Text(), HasSubstr("Warning: beta set to 1\n"));

  // The plane, the top and the cone are surfaces 1 to 3; translate adds its own moved copies as 4
  // to 6.
  ASSERT_EQ(model.GetNSurfaces(), 6);
  // The plane keeps its own 7 although all1 sets 8, which reaches just the surfaces without a
  // condition of their own.
  EXPECT_EQ(model.GetSurface(1)->boundaryCondition, 7);
  EXPECT_EQ(model.GetSurface(2)->boundaryCondition, 8);
  EXPECT_EQ(model.GetSurface(3)->maxh, 0.5);
  EXPECT_EQ(model.GetSurface(6)->maxh, unlimitedMeshSize);
  // The cone narrows from radius 3 at height 0 to 2 at height 1. Moved by 1 along x, it passes
  // through x = 1 + 2 = 3 there.
  EXPECT_NEAR(model.GetSurface(6)->Value({3, 0, 1}), 0, 1e-12);
  // Moving the top along x leaves the plane z = 2 unchanged, so surface 5 is represented by
  // surface 2.
  EXPECT_EQ(model.Representative(5), 2);

  ASSERT_EQ(model.GetNTopLevelEntries(), 2);
  const TopLevelEntry& sheet = model.GetTopLevelEntry(1);
  EXPECT_EQ(sheet.surface, model.GetSurface(2));
  EXPECT_TRUE(sheet.transparent && sheet.green == 0.5);
  EXPECT_EQ(model.GetTopLevelEntry(2).solid->Name(), "all1");

  // The point keeps its factor 5, although the output warns that a beta was set to 1.
  EXPECT_EQ(model.singularPoints[1].beta, 5);
  EXPECT_EQ(model.identifications.Size(), 3);
  EXPECT_DOUBLE_EQ(model.MaxSize(), 22);
  EXPECT_EQ(model.userPoints[1], Point3d(1, 2, 3));
}

TEST_F(GeometryLanguage, AnErrorNamesItsLineAndKeepsWhatCameBefore) {
  // Four corners, to which each case adds its faces. The outward order is 1,3,2; 1,2,4; 2,3,4;
  // 3,1,4. The cases break it with a corner 5 that does not exist, with all faces turned inward,
  // with just the first turned, and with a corner used twice in one face.
  const std::string tetrahedron = "solid b = polyhedron(0,0,0;1,0,0;0,1,0;0,0,1;;";
  const std::string mistakes[] = {
      "solid a = a;",
      "solid b = c;",
      "solid tube = a;",
      "solid B = a;",
      "solid b = (a;",
      "solid b = a",
      "tlo a; solid b = a;",
      "tlo a -col=[1,0];",
      "tlo a -col=[];",
      "identify periodic a;",
      "point(1,2,1e999);",
      "point(1,2,2e15);",
      "solid b = sphere(0,0,0;0);",
      "solid b = plane(0,0,0;0,0,0);",
      "solid b = cylinder(1,1,1;1,1,1;1);",
      "solid b = cone(0,0,0;-1;0,0,1;1);",
      "solid b = orthobrick(0,0,0;1,1,0);",
      tetrahedron + "1,3,2;1,2,4;2,3,4;3,1,5);",
      tetrahedron + "1,2,3;1,4,2;2,4,3;3,4,1);",
      tetrahedron + "1,2,3;1,2,4;2,3,4;3,1,4);",
      tetrahedron + "1,3,2;1,2,4;2,3,4;3,1,1);",
      "solid b = revolution(0,0,0;0,0,0;0,1;1,2;2,1);",
      "solid b = revolution(0,0,0;1,0,0;0,1;1,2;0,3);",
      "solid b = multitranslate(1,0,0;1e9;multitranslate(0,1,0;99;a));"};
  for (const std::string& mistake : mistakes) {
    const CapturedOutput messages;
    EXPECT_EQ(Parse("solid a = sphere(0,0,0;1); # one\n\n" + mistake + "\n"), ParseResult::Error)
        << mistake;
    // This holds also for the missing semicolon, where the text runs on past the final newline
    // before it ends.
    EXPECT_THAT(messages.Text(), HasSubstr("parse error in line 4\n")) << mistake;
    EXPECT_NE(model.GetSolid("a"), nullptr);
  }
}

// Both are read as the language has them, a size that is not positive as none and a count as the
// whole copies up to it, but the file's author is told where.
TEST_F(GeometryLanguage, ASizeOrCountThatMeansLessThanItSaysIsToldWithItsLine) {
  // A null warning means that no warning may appear at all: a later -maxh replaces an unusable
  // one, and a count of exactly 0 loses nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"solid b = a -maxh=abc;", "-maxh=abc sets no size for the solid b"},
      {"solid b = a -maxh=0;", "-maxh=0 sets no size for the solid b"},
      {"solid b = a -maxh=-1;", "-maxh=-1 sets no size for the solid b"},
      {"solid b = a -maxh=abc -maxh=0.5;", nullptr},
      {"solid b = multitranslate(1,0,0;2.5;a);", "multitranslate makes 2 copies for the count 2.5"},
      {"solid b = multitranslate(1,0,0;-2;a);", "multitranslate makes 0 copies for the count -2"},
      {"solid b = multitranslate(1,0,0;0;a) -maxh=0.5;", nullptr},
  };
  for (const auto& [statement, warning] : cases) {
    SCOPED_TRACE(statement);
    const CapturedOutput messages;
    ASSERT_EQ(Parse(Join("solid a = sphere(0,0,0;1); # one\n\n", statement, "\n")),
              ParseResult::Accepted);
    if (warning) {
      EXPECT_THAT(messages.Text(), HasSubstr(Join("WARNING: Line 4 of the geometry: ", warning)));
    } else {
      EXPECT_THAT(messages.Text(), testing::Not(HasSubstr("WARNING")));
    }
  }
}

TEST_F(GeometryLanguage, ExpressionsAreLimitedInDepthAndSize) {
  const std::string ball = "sphere(0,0,0;1)";
  // The 4990 + 10 negations are an even number and cancel, leaving the ball moved to x = 1. So 1.5
  // is inside it and 2 on its surface. The extra closing parenthesis belongs to translate.
  const Solid& deep = Define("translate(1,0,0;" + Repeat("not (", 4990) + Repeat("not ", 10) +
                             ball + Repeat(")", 4991));
  EXPECT_TRUE(deep.ContainsPoint({1.5, 0, 0}, 0));
  EXPECT_TRUE(deep.TangentialSolid({2, 0, 0}));

  std::string doubling = "solid s0 = " + ball + ";";
  // Each solid names the one before twice, so s60 written out would hold 2^60 balls, though the
  // text has just 61 short statements.
  for (int i = 0; i < 60; ++i) doubling += Join("solid s", i + 1, " = s", i, " and s", i, ";");
  for (const std::string& text :
       {"solid a = " + Repeat("(", 100000), doubling,
        "solid a = " + ball + "; solid b = a" + Repeat(" or a", 100000) + ";"}) {
    const CapturedOutput messages;
    EXPECT_EQ(Parse(text), ParseResult::StackOverflow);
    EXPECT_THAT(messages.Text(), HasSubstr("parser stack overflow in line 2\n"));
  }
}

}  // namespace
}  // namespace kelmor
