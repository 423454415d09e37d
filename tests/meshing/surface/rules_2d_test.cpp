/*
 * Checks the rule tables, their parser, the free zones and the choice of a rule, each without
 * running a whole mesher. The tables are tested as data: every rule must account for each edge it
 * touches, and its free zone must cover its elements even when the front points deviate from their
 * reference positions. The parser and the free zone get small hand-made input with results that
 * can be worked out on paper. Last, fronts of a few points are matched against the triangle rules
 * at different quality classes.
 */
#include <gmock/gmock.h>

#include <map>

#include "meshing/surface/rule_application_2d.h"
#include "tests/support/captured_output.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::vector<const MeshingRule2d*> ApplicableRules() {
  std::vector<const MeshingRule2d*> rules;
  for (const auto* set : {&TriangleRules(), &QuadRules()}) {
    for (const MeshingRule2d& rule : *set) {
      if (rule.quality <= 60) rules.push_back(&rule);
    }
  }
  return rules;
}

TEST(Rules2d, ElementsFillExactlyWhatTheFrontGivesUp) {
  ASSERT_EQ(TriangleRules().Size(), 11);
  ASSERT_EQ(QuadRules().Size(), 18);
  for (const MeshingRule2d* rule : ApplicableRules()) {
    std::map<IndexPair, int> balance;
    const auto count = [&](IndexPair line, int sign) {
      // Lines are stored by their sorted ends, with the direction as the sign, so an edge that two
      // elements run through in opposite directions cancels out.
      balance[line.Sorted()] += line.i1 < line.i2 ? sign : -sign;
    };
    for (const SurfaceElement& element : rule->elements) {
      for (int i = 1; i <= element.np; ++i) count({element.PNum(i), element.PNumMod(i + 1)}, 1);
    }
    for (const int line : rule->deletedLines) count(rule->referenceLines[line].ends, -1);
    // New lines run against the element edges they lie on, so they count with the same sign: edge
    // (3, 1) gives -1 and new line (1, 3) gives +1.
    for (const IndexPair& line : rule->newLines) count(line, 1);
    for (const auto& [edge, sum] : balance) EXPECT_EQ(sum, 0) << rule->name << ": " << edge;
  }
}

// Otherwise a rule could build across a front line that it never looked at.
TEST(Rules2d, FreeAreasCoverTheirElementsWhenThePointsDeviate) {
  RandomGeometry random;
  for (const MeshingRule2d* rule : ApplicableRules()) {
    for (int trial = 0; trial < 50; ++trial) {
      // Two entries for each point, x then y. The base line starts at the origin and stays on the
      // x axis, so only the x of its second point may vary.
      std::vector<double> deviations{0, 0, random.Real(-0.1, 0.1), 0};
      while (std::ssize(deviations) < 2 * rule->referencePoints.Size()) {
        deviations.push_back(random.Real(-0.05, 0.05));
      }
      Array<Point2d> points;
      for (const int i : rule->referencePoints.Indices()) {
        const Vec2d deviation(deviations[2 * i - 2], deviations[2 * i - 1]);
        points.Append(rule->referencePoints[i].position + deviation);
      }
      // Elements number the new points after the reference points, so they have to be appended in
      // that order.
      for (const FollowingPoint2d& p : rule->newPoints) points.Append(p.Position(deviations));

      FreeZone2d zone;
      // Even trials use class 1 and odd ones go up from 2 to 50; trial 7, for example, gives class
      // 8.
      const int qualityClass = 1 + trial % 2 * trial;
      rule->PlaceFreeZone(deviations, qualityClass, zone);
      if (qualityClass > 1 && !zone.FreeZoneIsConvex()) continue;  // the rule is then not applied
      ASSERT_TRUE(zone.FreeZoneIsConvex()) << rule->name;
      for (const SurfaceElement& element : rule->elements) {
        // Weights of 1/2, 1/4 and 1/4 put this point strictly inside the triangle of the first
        // three corners.
        const Point2d inside = Center(points[element.PNum(1)],
                                      Center(points[element.PNum(2)], points[element.PNum(3)]));
        for (const int i : element.Points()) {
          // Corners may lie on the border of the zone, so each is moved inwards by a millionth to
          // keep rounding from deciding the result.
          ASSERT_TRUE(zone.PointInFreeZone(points[i] + 1e-6 * (inside - points[i]))) << rule->name;
        }
      }
    }
  }
}

TEST(Rules2d, ReadsEverySectionAndSurvivesBadText) {
  const std::string text = R"(ignored rule "A b" quality 7 nonsense
      mappoints (0, 0); (1, 0) { 2, 0, 3 }; (2, 1);
      maplines (1, 2) del; (2, 3) { 1, 0, 0 };
      newpoints (0.5, 1) { 1 X2, -1 x2 2 Q3 } { 0.5 y3 };
      orientations (1, 2, 3); elements (1, 2, 3, 4); endrule)";
  const CapturedOutput output;
  const Array<MeshingRule2d> rules = ParseRules2d(text);
  EXPECT_THAT(output.Text(), HasSubstr("Parser error, unknown token nonsense"));
  ASSERT_EQ(rules.Size(), 1);
  const MeshingRule2d& rule = rules[1];
  EXPECT_EQ(rule.name, "A b");
  EXPECT_EQ(rule.quality, 7);
  EXPECT_THAT(rule.deletedLines, ElementsAre(1));
  EXPECT_THAT(rule.orientations, ElementsAre(IndexTriple(1, 2, 3)));
  EXPECT_EQ(rule.elements[1].np, 4);
  EXPECT_EQ(rule.referenceLines[2].nearness, 1);
  // Point 2 is at (1, 0), so the deviation is (1, 2) and the weights { 2, 0, 3 } give 2 * 1 + 3 *
  // 4 = 14.
  EXPECT_EQ(rule.PointDistance(2, {2, 2}), 14);
  EXPECT_EQ(rule.LineError(2, {4, 9}), 9);
  // In x only -1 x2 takes effect, giving 0.5 - 2 = -1.5, as neither 1 X2 nor 2 Q3 adds to it; in y
  // it is 1 + 0.5 * 4 = 3.
  EXPECT_EQ(rule.newPoints[1].Position(std::vector<double>{0, 0, 2, 0, 8, 4}), Point2d(-1.5, 3));

  // The first 15 characters end inside the quoted name, so every cut falls within the rule, which
  // must still be returned.
  for (std::size_t length = 15; length < text.size(); ++length) {
    EXPECT_EQ(ParseRules2d(text.substr(0, length)).Size(), 1);
  }
}

TEST(FreeZone2d, LetsLinesTouchButNotEnter) {
  FreeZone2d zone;
  for (const Point2d corner : {Point2d(0, 0), {1, 0}, {1, 1}, {0, 1}}) zone.AddCorner(corner);
  zone.Close();
  // The border belongs to the zone for points, but a line that only runs along a side or meets a
  // corner does not count as entering.
  EXPECT_TRUE(zone.PointInFreeZone({1, 1}));
  EXPECT_FALSE(zone.LineInFreeZone({-1, 0}, {2, 0}));
  EXPECT_FALSE(zone.LineInFreeZone({1, 1}, {2, 0.5}));
  // This line has x + y = 2.1 and passes the corner (1, 1); the next has 1.9 and cuts it off,
  // though both its ends are outside.
  EXPECT_FALSE(zone.LineInFreeZone({0.5, 1.6}, {1.6, 0.5}));
  EXPECT_TRUE(zone.LineInFreeZone({0.5, 1.4}, {1.4, 0.5}));
  EXPECT_TRUE(zone.LineInFreeZone({0, 0}, {1, 1}));
  EXPECT_TRUE(zone.LineInFreeZone({0.5, 0.5}, {0.5, 0.5}));

  // This repeats the last corner, and the side of no length that results must not pass as convex.
  zone.AddCorner({0, 1});
  zone.Close();
  EXPECT_FALSE(zone.FreeZoneIsConvex());
}

struct Situation {
  Array<Point2d> morePoints;  ///< After (0, 0) and (1, 0).
  Array<IndexPair> moreLines;
  // Holds for all of morePoints; the two base points are legal in every case.
  bool legal;
  int qualityClass;
  std::string rule;
};

TEST(RuleApplication2d, ChoosesTheRuleThatFitsTheFront) {
  // The same free point at (0.5, 0.9) blocks every rule at class 2 and is joined at class 3, while
  // as an illegal point it blocks until class 5 lets a free triangle pass. The last front has a
  // line just above the base line, which not even class 60 may cross.
  const Situation situations[] = {
      {{}, {}, true, 1, "Free Triangle (1)"},
      {{{0.5, 0.9}}, {{2, 3}}, true, 1, "Right 60 (1)"},
      {{{0.5, 0.9}}, {{3, 1}}, true, 1, "Left 60 (1)"},
      {{{0.5, 0.9}}, {{2, 3}, {3, 1}}, true, 1, "Fill Triangle"},
      {{{-0.5, 0.87}, {1.5, 0.87}}, {{3, 1}, {2, 4}}, true, 1, "Left Right 120 (1)"},
      {{{0.5, 0.9}}, {}, true, 2, ""},
      {{{0.5, 0.9}}, {}, true, 3, "Vis A Vis (1)"},
      {{{0.5, 0.9}}, {}, false, 3, ""},
      {{{0.5, 0.9}}, {}, false, 5, "Free Triangle (5)"},
      {{{-9, 0.05}, {9, 0.05}}, {{4, 3}}, false, 60, ""},
  };
  // One object serves all fronts, so nothing from one match may influence the next.
  RuleApplication2d application(TriangleRules(), false);
  for (const Situation& situation : situations) {
    PlaneFront front{{{0, 0}, {1, 0}}, {1, 1}, {{1, 2}}};
    for (const Point2d& p : situation.morePoints) {
      front.points.Append(p);
      front.legal.Append(situation.legal);
    }
    for (const IndexPair& line : situation.moreLines) front.lines.Append(line);
    front.maxLegalPoint = front.points.Size();
    front.maxLegalLine = front.lines.Size();

    const int rule = application.ApplyRules(front, situation.qualityClass).rule;
    EXPECT_EQ(rule == 0 ? "" : TriangleRules()[rule].name, situation.rule);
    // Even a rule that creates a point, such as a free triangle on two points, must leave the
    // given point list at its old size.
    EXPECT_EQ(front.points.Size(), front.maxLegalPoint);
  }
}

}  // namespace
}  // namespace kelmor
