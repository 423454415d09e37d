/*
 * Tests the text language for volume meshing rules and the geometry that a parsed rule carries.
 * capRule is a small rule that uses each section of the language; the parser tests read it whole,
 * with one piece replaced, or cut short at each length. The free zone tests take built-in rules,
 * call PlaceFreeZone to position the zone for given points and a tolerance class, and then query
 * it, so placing always comes before asking. The last test applies one rule to a hand-made front
 * patch.
 */
#include <gmock/gmock.h>

#include "meshing/rules/volume_rules.h"
#include "meshing/volume/meshing3.h"
#include "meshing/volume/rule_application3d.h"
#include "tests/support/captured_output.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr std::string_view capRule = R"(
  ignored tolfak 0.25
  rule "cap, on a triangle" quality 3 flags c l;
  mappoints (0, 0, 0); (1, 0, 0) { 0.5 } ; (0, 1, 0);
  mapfaces (1, 2, 3) del;
  newpoints (0, 0, -1) { 0.333 P1 0.5 x2 } { 2 Z3 } { };
  newfaces (4, 1, 2) del; (4, 2, 3); (4, 3, 1);
  elements (1, 2, 3, 4);
  freezone2 { 1 P1 }; { 1 P2 }; { 1 P3 }; { 2 P4, -1 P1 };
  freezonelimit { 1 P1 }; { 1 P2 }; { 1 P3 }; { 1 P4 };
  endrule)";

// Rules are numbered from 1. The text must parse, as value() throws on an empty result.
MeshingRule3d FirstRule(std::string_view text) { return ReadRuleSet3d(text).value().rules[1]; }

// Replaces the first occurrence only. If from does not occur, find gives npos and replace throws,
// so a mistyped fault cannot pass unnoticed.
std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
  return std::string(text).replace(text.find(from), from.size(), to);
}

TEST(RuleLanguage3d, ReadsEverySection) {
  EXPECT_EQ(ReadRuleSet3d(capRule).value().tolfak, 0.25);
  MeshingRule3d rule = FirstRule(capRule);
  EXPECT_EQ(rule.name, "cap, on a triangle");
  EXPECT_EQ(rule.quality, 3);
  EXPECT_TRUE(rule.HasFlag('l') && rule.HasFlag('c') && !rule.HasFlag('t'));
  // Points 1 and 3 have no braces and get the default tolerance of 1.
  EXPECT_THAT(rule.tolerances, ElementsAre(1, 0.5, 1));
  EXPECT_THAT(rule.deletedFaces, ElementsAre(1));
  EXPECT_THAT(rule.orientations, ElementsAre(IndexQuad(1, 2, 3, 4)));

  // Each row is a coordinate of the new point, and the columns run through x, y, z of the mapped
  // points. P1 therefore fills the diagonal of the first three columns, x2 is column 4 and Z3 is
  // column 9. The F suffix matches coefficients read in single precision.
  for (int axis = 1; axis <= 3; axis++) EXPECT_EQ(rule.newPointMatrix(axis, axis), 0.333F);
  EXPECT_EQ(rule.newPointMatrix(1, 4), 0.5);
  EXPECT_EQ(rule.newPointMatrix(2, 9), 2);

  ASSERT_EQ(rule.freesets.Size(), 1);
  EXPECT_EQ(rule.freesets[1].faces.Size(), 4);
  rule.PlaceFreeZone(rule.points, 2);
  // Zone point 4 has z = 2 * -1 - 0 = -2 in freezone2 and -1 in freezonelimit. Class 2 weighs them
  // by 1/3 and 2/3, which gives -4/3.
  EXPECT_DOUBLE_EQ(rule.placedFreezone[4].z, -4.0 / 3);
}

TEST(RuleLanguage3d, ReportsFaultyRules) {
  const std::pair<std::string_view, std::string_view> faults[] = {
      {"(4, 2, 3)", "(4, 3, 2)"},       {"(1, 2, 3) del", "(1, 2, 3)"},
      {"(1, 2, 3, 4)", "(1, 2, 3, 5)"}, {"(1, 2, 3) del", "(1, 2) del"},
      {"endrule", "freeset 1 2 9;"},    {"endrule", "mapedges (1, 4);"}};
  for (const auto& [from, to] : faults) {
    const CapturedOutput output;
    // The intact rule goes first, so the message has to name rule 2 and not merely the first one
    // read.
    EXPECT_FALSE(ReadRuleSet3d(Join(capRule, Replaced(capRule, from, to)))) << to;
    EXPECT_THAT(output.Text(), HasSubstr("Parser3d: Rule 2 not ok")) << to;
  }

  const CapturedOutput output;
  EXPECT_TRUE(ReadRuleSet3d(Replaced(capRule, "elements", "stray elements")));
  EXPECT_THAT(output.Text(), HasSubstr("Parser3d, unknown token stray"));
  for (std::size_t length = 0; length < capRule.size(); length++) {
    // A text cut within the rule but before its first zone point must be refused; cut later, it
    // must be read even without endrule. A cut before the rule may give an empty set, so that
    // outcome is left open by hasRule.
    const bool hasZone = length > capRule.find("{ 1 P1 }");
    const bool hasRule = length > capRule.find("rule") + 4;
    EXPECT_EQ(ReadRuleSet3d(capRule.substr(0, length)).has_value() && hasRule, hasZone) << length;
  }
}

TEST(RuleLanguage3dDeathTest, AMissingRuleFileEndsTheProcess) {
  TerminalPlotStatistics3d printer;
  EXPECT_EXIT(Meshing3(RuleFile3d{"no such file"}, printer), testing::ExitedWithCode(1),
              "Rule description file no such file not found");
}

// The oracle samples the triangle. It can miss a thin overlap, so it judges one way exactly and the
// other way by how often the two agree.
TEST(FreeZone3d, FindsTheTrianglesThatReachIntoIt) {
  MeshingRule3d rule = FirstRule(embedded::tetraRules);
  rule.PlaceFreeZone(rule.points, 1);
  RandomGeometry random;

  for (int sharedCount = 0; sharedCount <= 2; sharedCount++) {
    int hits = 0;
    int unconfirmed = 0;
    for (int sample = 0; sample < 600; sample++) {
      TriangleCorners p;
      std::array<int, 3> pi{};
      for (int i = 0; i < 3; i++) {
        const int corner = (i + sample) % 3;
        // Over the samples, the shared corners take turns in position and in rule point. With
        // sample = 4 and one shared corner, corner 1 of the triangle becomes rule point 2. A zero
        // in pi marks a corner that belongs to no rule point.
        if (i < sharedCount) pi[corner] = (i + sample / 3) % 3 + 1;
        p[corner] = pi[corner] != 0 ? rule.points[pi[corner]] : random.Point(-2, 2);
      }
      constexpr int steps = 40;
      bool sampledInside = false;
      for (int i = 0; i < steps; i++) {
        for (int j = 0; i + j < steps; j++) {
          // The offset of 0.3 keeps samples off the edges: the two weights add up to at most 39.6
          // / 40. Shared corners and edges, which may touch the zone's border, are thus never
          // sampled.
          sampledInside |= rule.PointInFreeZone(p[0] + (i + 0.3) / steps * (p[1] - p[0]) +
                                                (j + 0.3) / steps * (p[2] - p[0]));
        }
      }
      const bool reachesIn = rule.TriangleInFreeZone(p, pi);
      ASSERT_TRUE(reachesIn || !sampledInside) << p[0] << p[1] << p[2];
      hits += reachesIn;
      unconfirmed += reachesIn && !sampledInside;
    }
    EXPECT_GT(hits, 100) << sharedCount;
    EXPECT_LT(unconfirmed, hits / 10) << sharedCount;
  }
}

TEST(FreeZone3d, APrismStaysConvexInGeneralPositionAndOnAWarpedBase) {
  MeshingRule3d rule = FirstRule(embedded::prisms2Rules);
  EXPECT_THAT(rule.pnearness, ElementsAre(0, 0, 0, 0, 1, 1));
  for (int turn = 1; turn <= 20; turn++) {
    Array<Point3d> points = rule.points;
    // Lifts one base point by -0.018 to 0.018 on even turns, so that the four points of the base
    // no longer lie in a plane.
    if (turn % 2 == 0) points[3].z += 0.002 * (turn - 11);
    const Vec3d ex = Vec3d(std::sin(turn), std::cos(turn), 0.1 * turn).Normalized();
    const Vec3d ey = ex.GetNormal();
    for (Point3d& p : points) p = Point3d(p.x * ex + p.y * ey + p.z * Cross(ex, ey));
    rule.PlaceFreeZone(points, 2);
    EXPECT_TRUE(rule.FreeZoneIsConvex()) << turn;
  }

  // Mirroring reverses the orientation, which turns the zone inside out. This shows that the
  // convexity test can fail at all.
  Array<Point3d> mirrored = rule.points;
  for (Point3d& p : mirrored) p.z = -p.z;
  rule.PlaceFreeZone(mirrored, 2);
  EXPECT_FALSE(rule.FreeZoneIsConvex());
}

// Two faces fit the rule's second reference face. The second gives the better tetrahedron, but the
// first, which has been tried by then, cuts through it.
TEST(RuleApplication3d, AFaceThatWasTriedBeforeIsStillAnObstacle) {
  FrontPatch patch;
  // Point 5 is the apex of a nearly regular tetrahedron on the base 1, 2, 3, while point 4 gives a
  // flatter one. The expected element ends in 4 because face 1, 4, 2 bars the way to point 5.
  patch.points = {{0, 0, 0}, {1, 0, 0}, {0.5, 0.866, 0}, {0.5, 1.1, -0.4}, {0.5, 0.288, -0.816}};
  patch.faces = {{1, 2, 3}, {1, 4, 2}, {1, 5, 2}};
  patch.nNear = 3;
  RuleApplication3d application({.rules = {ReadRuleSet3d(embedded::tetraRules).value().rules[2]}});
  application.SetPatch(patch);

  ASSERT_EQ(application.ApplyRules({.points = patch.points,
                                    .allowPoint = Array<std::uint8_t>(5),
                                    .tolClass = 3,
                                    .ruleTolerance = 5,
                                    .rotation = 3}),
            1);
  EXPECT_THAT(application.Result().elements[1].Points(), ElementsAre(1, 2, 3, 4));
}

}  // namespace
}  // namespace kelmor
