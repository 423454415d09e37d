/*
 * Tests each built-in volume rule on a front made from the rule's own reference points and faces.
 * ReferenceFront builds that patch with the neighbours the rule asks for, and Apply runs the
 * single rule on it at a given tolerance class. ForEachRule parses the rule text of the current
 * parameter and passes its rules one by one to a check. The checks cover firing, refusal beside an
 * obstacle, closing against a coincident face, and the shape of the free zone. Prisms and pyramids
 * are split by TetsOf, so that volumes and interiors are always judged on tetrahedra.
 */
#include "meshing/rules/volume_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "meshing/volume/rule_application3d.h"

namespace kelmor {
namespace {

constexpr int driverRuleTolerance = 5;

/// One rule, alone, on a front that is its own reference configuration.
class ReferenceFront {
public:
  explicit ReferenceFront(const MeshingRule3d& testedRule) : rule(testedRule) {
    // Points are appended in rule order, so patch and rule numbers agree and the faces copied
    // below need no renumbering.
    for (const int i : IndexRange(1, rule.refPointCount)) patch.points.Append(rule.points[i]);
    for (const int i : IndexRange(1, rule.refFaceCount)) patch.faces.Append(rule.faces[i]);

    // Edges and lone points come with narrow faces that lead away from the elements.
    for (const IndexPair& edge : rule.edges) {
      const Point3d middle = Center(rule.points[edge.i1], rule.points[edge.i2]);
      patch.faces.Append({edge.i1, edge.i2, AddPointBeyond(middle, {})});
    }
    for (const int i : IndexRange(1, rule.refPointCount)) {
      // Lone points get a face only where the rule names no edges and lets the point be at any
      // nearness; the others are reached through the faces they are on.
      if (!rule.edges.Empty() || rule.pnearness[i] != MeshingRule3d::anyNearness) continue;
      const int left = AddPointBeyond(rule.points[i], {0.1, 0, 0});
      patch.faces.Append({i, left, AddPointBeyond(rule.points[i], {0, 0.1, 0})});
    }

    for (const Element& element : rule.elements) {
      const auto connect = [&](int i, int j) {
        patch.pairs.push_back(IndexPair(element.PNum(i), element.PNum(j)).Sorted());
      };
      // Joins the points that face each other across an element: 1-4, 2-5 and 3-6 in a prism, 1-4
      // and 2-3 in the base of a pyramid. The pairs are sorted so that the order of the two
      // numbers does not matter.
      for (int j = 1; element.np == 6 && j <= 3; j++) connect(j, j + 3);
      for (int j = 1; element.np == 5 && j <= 2; j++) connect(j, 5 - j);
    }
    mappablePoints = rule.refPointCount;
    // Has to come last, since it declares the faces added so far as near. Faces appended after
    // construction lie beyond this count and are far.
    patch.nNear = patch.faces.Size();
  }

  /// Adds a far face: an obstacle that no rule can use.
  void AddObstacle(const Point3d& centre, double radius) {
    // The three offsets add up to zero, so centre is the triangle's centroid at any radius and the
    // triangle always passes through it.
    const int a = patch.points.Append(centre + radius * Vec3d(1, 0, 0.1));
    const int b = patch.points.Append(centre + radius * Vec3d(-0.5, 0.9, -0.2));
    const int c = patch.points.Append(centre + radius * Vec3d(-0.5, -0.9, 0.1));
    patch.faces.Append({a, b, c});
  }

  std::optional<RuleResult3d> Apply(int tolClass) const {
    RuleTrial3d trial{.points = patch.points,
                      .allowPoint = Array<std::uint8_t>(patch.points.Size()),
                      .tolClass = tolClass,
                      .ruleTolerance = driverRuleTolerance,
                      .rotation = patch.faces[1].np};
    // Only the reference points may be mapped. The corners of narrow faces and obstacles come
    // after them and stay out of the matching.
    std::fill_n(trial.allowPoint.begin(), mappablePoints, 1);
    RuleApplication3d application({.rules = {rule}, .tolfak = 0.5});
    application.SetPatch(patch);
    // ApplyRules gives the number of the rule that fitted, or 0 when none did; a result is read
    // only after a fit.
    if (application.ApplyRules(trial) == 0) return std::nullopt;
    return application.Result();
  }

  FrontPatch patch;

private:
  // The sum of p - q over all rule points is a multiple of the step from their mean to p. The new
  // point therefore lies one unit further out along that line, moved by aside. p must not be the
  // mean itself, where no direction exists.
  int AddPointBeyond(const Point3d& p, const Vec3d& aside) {
    Vec3d outwards;
    for (const Point3d& q : rule.points) outwards += p - q;
    return patch.points.Append(p + outwards.Normalized() + aside);
  }

  // Held by reference, so the rule must outlive the front.
  const MeshingRule3d& rule;
  int mappablePoints = 0;
};

// The tetrahedra keep the point numbers of the element they come from, so callers can look up
// their corners in the same point array.
Array<Element> TetsOf(const Array<Element>& elements) {
  Array<Element> all;
  Array<Element> tets;
  for (const Element& element : elements) {
    element.GetTets(tets);
    for (const Element& tet : tets) all.Append(tet);
  }
  return all;
}

// The text is held by pointer and read when a test runs, so the parameter list does not depend on
// the text being initialised before it.
struct NamedText {
  std::string name;
  const std::string_view* text;
};

class VolumeRules : public testing::TestWithParam<NamedText> {
protected:
  template <class Check>
  void ForEachRule(Check check) {
    std::optional<RuleSet3d> set = ReadRuleSet3d(*GetParam().text);
    ASSERT_TRUE(set);
    ASSERT_GE(set->rules.Size(), 5);
    for (const int nr : set->rules.Indices()) {
      SCOPED_TRACE(Join("rule ", nr, ", ", set->rules[nr].name));
      check(set->rules[nr]);
    }
  }
};

TEST_P(VolumeRules, FireOnTheirReferenceConfigurationWithPositiveVolumes) {
  ForEachRule([](const MeshingRule3d& rule) {
    const ReferenceFront front(rule);
    // One class below its quality the rule must not be tried; at its quality it must fire.
    EXPECT_FALSE(front.Apply(rule.quality - 1));
    const std::optional<RuleResult3d> result = front.Apply(rule.quality);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->deletedFaces.Size(), rule.deletedFaces.Size());

    Array<Point3d> points = front.patch.points;
    // New points are numbered on from the patch's points, so appending them makes the element
    // numbers usable as they are.
    for (const Point3d& p : result->newPoints) points.Append(p);
    double filled = 0;
    for (const Element& tet : TetsOf(result->elements)) {
      EXPECT_GT(tet.CalcVolume(points), 1e-3);
      filled += tet.CalcVolume(points);
    }

    // The front gives up exactly the space that the elements take.
    Adfront3 change;
    for (const Point3d& p : points) change.AddPoint(p, 0);
    for (const int face : result->deletedFaces) change.AddFace(front.patch.faces[face]);
    for (SurfaceElement face : result->newFaces) {
      // The new faces are turned round so that, with the deleted ones, they form one closed
      // surface around the filled space.
      face.Invert();
      change.AddFace(face);
    }
    EXPECT_NEAR(change.EnclosedVolume(), filled, 1e-12);
  });
}

TEST_P(VolumeRules, AreRefusedWithAnObstacleInAnyElement) {
  ForEachRule([](const MeshingRule3d& rule) {
    for (const Element& tet : TetsOf(rule.elements)) {
      const auto corner = [&](int i) { return rule.points[tet.PNum(i)]; };
      // The small triangle lies inside; the large one cuts through with its corners far outside.
      for (const double radius : {0.001, 10.0}) {
        ReferenceFront front(rule);
        front.AddObstacle(Center(corner(1), corner(2), corner(3), corner(4)), radius);
        EXPECT_FALSE(front.Apply(rule.quality)) << radius;
      }
    }
  });
}

TEST_P(VolumeRules, CloseACoincidentFaceRatherThanDoubleIt) {
  ForEachRule([](const MeshingRule3d& rule) {
    for (const int n : IndexRange(rule.refFaceCount + 1, rule.faces.Size())) {
      SurfaceElement opposite = rule.faces[n];
      // A new face with a corner beyond refPointCount uses a point that the rule is about to
      // create, so no such face can be in the front beforehand.
      if (*std::max_element(opposite.pnum.begin(), opposite.pnum.end()) > rule.refPointCount)
        continue;
      opposite.Invert();
      ReferenceFront front(rule);
      const int added = front.patch.faces.Append(opposite);
      const std::optional<RuleResult3d> result = front.Apply(rule.quality);
      // The face may also be in the way of another new face's margin; a quadrilateral always is.
      if (result) {
        EXPECT_TRUE(result->deletedFaces.Contains(added)) << opposite;
      }
    }
  });
}

TEST_P(VolumeRules, HaveZonesThatMoveWithTheirPointsAndStayConvexAroundTheElements) {
  // Takes the rule as non-const because PlaceFreeZone stores the placed zone in it.
  ForEachRule([](MeshingRule3d& rule) {
    const Vec3d shift(3, -5, 7);
    Array<Point3d> points = rule.points;
    for (Point3d& p : points) p += shift;
    for (int tolClass = 1; tolClass <= 100; tolClass++) {
      rule.PlaceFreeZone(points, tolClass);
      ASSERT_TRUE(rule.FreeZoneIsConvex()) << "class " << tolClass;
      for (const Element& tet : TetsOf(rule.elements)) {
        const auto corner = [&](int i) { return points[tet.PNum(i)]; };
        const Point3d centre = Center(corner(1), corner(2), corner(3), corner(4));
        for (int i = 1; i <= 4; i++) {
          // Tests a point a thousandth of the way from the corner to the centre, as the corner
          // itself may lie on the zone's border.
          ASSERT_TRUE(rule.PointInFreeZone(corner(i) + 1e-3 * (centre - corner(i)))) << tolClass;
        }
      }
    }
    // Class 1 gives the full zone without any share of the limit zone, so shifting the reference
    // points must shift the zone by the same amount.
    rule.PlaceFreeZone(points, 1);
    for (const int i : rule.freezone.Indices()) {
      EXPECT_LT(Dist(rule.placedFreezone[i], rule.freezone[i] + shift), 1e-5) << "point " << i;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, VolumeRules,
                         testing::Values(NamedText{"tetra", &embedded::tetraRules},
                                         NamedText{"prisms2", &embedded::prisms2Rules},
                                         NamedText{"pyramids2", &embedded::pyramids2Rules},
                                         NamedText{"pyramids", &embedded::pyramidsRules}),
                         [](const auto& named) { return named.param.name; });

}  // namespace
}  // namespace kelmor
