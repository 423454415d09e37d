#include "geometry/planar/generate_mesh_2d.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <numbers>
#include <set>

#include "foundation/messages/job_status.h"
#include "geometry/planar/spline_geometry_2d.h"
#include "mesh/mesh_slot.h"
#include "mesh/meshing_parameters.h"
#include "tests/support/captured_output.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

/// Adds a closed loop through the corners. A side whose bulge is not 0 is curved to the right by
/// that share of its length.
void AddLoop(SplineGeometry2d& geometry, const std::vector<SplinePoint2d>& corners, int left,
             int right, const std::vector<double>& bulges = {}) {
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const SplinePoint2d& from = corners[i];
    const SplinePoint2d& to = corners[(i + 1) % corners.size()];
    const double bulge = bulges.empty() ? 0 : bulges[i];
    const Point2d top =
        Center(from.Position(), to.Position()) + bulge * Vec2d(to.y - from.y, from.x - to.x);
    const SplinePoint2d control{top.x, top.y};
    std::unique_ptr<splinesegment> side = std::make_unique<linesegment>(from, to);
    if (bulge > 0) side = std::make_unique<circlesegment>(from, control, to);
    if (bulge < 0) side = std::make_unique<splinesegment3>(from, control, to);
    side->leftDomain = left;
    side->rightDomain = right;
    geometry.splines.Append(std::move(side));
  }
}

/// A counter-clockwise loop that stays between 0.3 and 1.2 times the radius from the origin.
void AddRandomStar(SplineGeometry2d& geometry, RandomGeometry& random, double radius, int left,
                   int right) {
  const int count = random.Integer(6, 12);
  std::vector<SplinePoint2d> corners;
  std::vector<double> bulges;
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * std::numbers::pi * (i + random.Real(-0.3, 0.3)) / count;
    const double distance = radius * random.Real(0.6, 1);
    const double refinement = random.Integer(1, 6) == 1 ? random.Real(2, 20) : 1;
    corners.push_back({distance * std::cos(angle), distance * std::sin(angle), refinement});
    bulges.push_back(random.Integer(1, 3) == 1 ? random.Real(-0.08, 0.08) : 0);
  }
  AddLoop(geometry, corners, left, right, bulges);
}

std::vector<SplinePoint2d> Square(double x, double side) {
  return {{x, 0}, {x + side, 0}, {x + side, side}, {x, side}};
}

/// By the segments alone.
double OutlinedArea(const Mesh& mesh) {
  double area = 0;
  for (const Segment& segment : mesh.segments) {
    const double swept =
        Cross(Vec3d(mesh.points[segment.p1]), Vec3d(mesh.points[segment.p2])).z / 2;
    area += swept * ((segment.domin != 0) - (segment.domout != 0));
  }
  return area;
}

class PlanarMeshing : public testing::Test {
protected:
  ~PlanarMeshing() override {
    meshingParameters = {};
    multithread.terminate = 0;
  }

  MeshingOutcome Generate(double h) {
    meshingParameters.meshsize = h;
    const MeshingOutcome outcome = GenerateMesh2d(geometry, slot, meshingParameters);
    mesh = *slot.Get();
    return outcome;
  }

  CapturedOutput output;
  SplineGeometry2d geometry;
  MeshSlot slot;
  Mesh mesh;
};

TEST_F(PlanarMeshing, ClosesRandomOutlinesWithBothRuleSets) {
  for (unsigned seed = 1; seed <= 24; ++seed) {
    RandomGeometry random(seed);
    geometry = {};
    geometry.grading = random.Real(1, 4);
    AddRandomStar(geometry, random, 1, 1, 0);
    if (seed % 3 != 0) AddRandomStar(geometry, random, 0.25, seed % 3 == 1 ? 0 : 2, 1);
    const double h = random.Real(0.15, 0.8);

    for (const bool quad : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", quad " << quad);
      meshingParameters.quad = quad;
      ASSERT_EQ(Generate(h), MeshingOutcome::Done);
      EXPECT_THAT(mesh, IsValidPlanarMesh());
      EXPECT_NEAR(Area(mesh), OutlinedArea(mesh), 1e-12);
      EXPECT_EQ(mesh.PureTrigMesh(1), !quad);
    }
  }
}

TEST_F(PlanarMeshing, GivesTheExamplesGoodAnglesAndTheSameMeshEachTime) {
  for (const char* name : {"graded-corner", "holed-plate", "insert"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(geometry.Load(std::string(KELMOR_SOURCE_DIR "/examples/") + name + ".in2d"));
    ASSERT_EQ(Generate(1000), MeshingOutcome::Done);
    EXPECT_GT(MinSurfaceAngle(mesh), 20);

    const Array<Point3d> first = mesh.points;
    ASSERT_EQ(Generate(1000), MeshingOutcome::Done);
    EXPECT_EQ(mesh.points, first);
  }
}

TEST_F(PlanarMeshing, WorksAtAnyScaleAndWithUnusedDomainNumbers) {
  for (const double side : {1e-4, 1.0, 1e5, 1e9, 1e12, 1e15}) {
    geometry = {};
    AddLoop(geometry, Square(0, side), 3, 0);
    ASSERT_EQ(Generate(side / 5.5), MeshingOutcome::Done);
    EXPECT_NEAR(Area(mesh) / (side * side), 1, 1e-12);
    EXPECT_GT(MinSurfaceAngle(mesh), 20);
    EXPECT_EQ(mesh.surfaceElements[1].index, 3);
  }
}

TEST_F(PlanarMeshing, SmoothsSmallElementsAsWellAsLargeOnes) {
  meshingParameters.quad = true;
  std::vector<double> angles;
  for (const double radius : {1.0, 1e-5}) {
    RandomGeometry random(1);
    geometry = {};
    AddRandomStar(geometry, random, radius, 1, 0);
    ASSERT_EQ(Generate(0.2 * radius), MeshingOutcome::Done);
    angles.push_back(MinSurfaceAngle(mesh));
  }
  EXPECT_GT(angles[1], 0.6 * angles[0]);
}

TEST_F(PlanarMeshing, CutsTheBoundaryFinerWhereNoRuleFits) {
  const struct {
    const char* name;
    std::vector<SplinePoint2d> corners;
    double area;
  } cases[] = {
      {"tiny chamfer", {{0, 0}, {3, 0}, {3, 1.999}, {2.999, 2}, {0, 2}}, 6 - 0.5e-6},
      {"thin strip", {{0, 0}, {10, 0}, {10, 0.05}, {0, 0.05}}, 0.5},
      {"sharp wedge", {{0, 0}, {4, 0}, {4, 0.2}}, 0.4},
  };
  for (const bool quad : {false, true}) {
    meshingParameters.quad = quad;
    for (const auto& [name, corners, area] : cases) {
      SCOPED_TRACE(name);
      geometry = {};
      AddLoop(geometry, corners, 1, 0);
      ASSERT_EQ(Generate(1000), MeshingOutcome::Done);
      EXPECT_THAT(mesh, IsValidPlanarMesh());
      EXPECT_NEAR(Area(mesh), area, 1e-12);
    }
  }
}

TEST_F(PlanarMeshing, LeavesACrackOpenUpToItsTip) {
  AddLoop(geometry, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1.002}, {1, 1, 100}, {0, 0.998}}, 1, 0);
  ASSERT_EQ(Generate(0.5), MeshingOutcome::Done);
  EXPECT_THAT(mesh, IsValidPlanarMesh());
  EXPECT_NEAR(Area(mesh), 3.998, 1e-12);
}

/// Curves share mesh points only where they end, each at one of its own ends: no flank of a slot is
/// welded to the other, and no mouth closed.
void ExpectCurvesApart(const Mesh& mesh, const SplineGeometry2d& geometry) {
  std::map<int, std::set<int>> curvesAt;
  for (const Segment& segment : mesh.segments) {
    for (const int point : {segment.p1, segment.p2}) curvesAt[point].insert(segment.edgenr);
  }
  for (const auto& [point, curves] : curvesAt) {
    if (curves.size() < 2) continue;
    const Point2d p(mesh.points[point].x, mesh.points[point].y);
    for (const int curve : curves) {
      const splinesegment& spline = *geometry.splines[curve];
      EXPECT_TRUE(p == spline.StartPoint().Position() || p == spline.EndPoint().Position())
          << "curve " << curve << " at " << p;
    }
  }
}

/// A unit square with a slot from the left side to (0.6, 0.5), its mouth this wide, all times the
/// scale.
std::vector<SplinePoint2d> Notch(double mouth, double scale = 1) {
  std::vector<SplinePoint2d> corners{
      {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5 + mouth / 2}, {0.6, 0.5}, {0, 0.5 - mouth / 2}};
  for (SplinePoint2d& corner : corners) corner = {corner.x * scale, corner.y * scale};
  return corners;
}

/// A slot whose flanks, curves of that kind, bend upwards.
std::string BentSlot(int kind) {
  return Join("x 3 9  0 0 1  1 0 1  1 1 1  0 1 1  0 0.50001 1  0.6 0.5 1  0 0.49999 1",
              "  0.3 0.62001 1  0.3 0.61999 1  7  1 0 2 1 2 1  1 0 2 2 3 1  1 0 2 3 4 1",
              "  1 0 2 4 5 1  1 0 ", kind, " 5 8 6 1  1 0 ", kind, " 6 9 7 1  1 0 2 7 1 1");
}

TEST_F(PlanarMeshing, KeepsTheFlanksOfEveryNarrowSlotApart) {
  const struct {
    const char* name;
    std::function<void(SplineGeometry2d&)> add;
    double h;
    double area;  ///< 0 for curved outlines
  } slots[] = {
      {"notch", [](auto& g) { AddLoop(g, Notch(2e-5), 1, 0); }, 0.1, 1 - 0.3 * 2e-5},
      {"wide notch", [](auto& g) { AddLoop(g, Notch(4e-5), 1, 0); }, 0.1, 1 - 0.3 * 4e-5},
      {"small notch", [](auto& g) { AddLoop(g, Notch(2e-5, 1e-3), 1, 0); }, 1e-4,
       1e-6 * (1 - 0.3 * 2e-5)},
      // A channel 2e-5 wide into a square hole.
      {"keyhole",
       [](auto& g) {
         AddLoop(g,
                 {{0, 0},
                  {1, 0},
                  {1, 1},
                  {0, 1},
                  {0, 0.50001},
                  {0.4, 0.50001},
                  {0.4, 0.7},
                  {0.8, 0.7},
                  {0.8, 0.3},
                  {0.4, 0.3},
                  {0.4, 0.49999},
                  {0, 0.49999}},
                 1, 0);
       },
       0.1, 1 - 0.16 - 0.4 * 2e-5},
      // Two arcs between the same two points, as a crack of two curves.
      {"lens hole",
       [](auto& g) {
         AddLoop(g, Square(0, 1), 1, 0);
         AddLoop(g, {{0.3, 0.5}, {0.7, 0.5}}, 0, 1, {1e-4, 1e-4});
       },
       0.1, 0},
      // A hole whose corners lie a wall's width ahead of its sides, over nodes of the square's.
      {"hole beside a side",
       [](auto& g) {
         AddLoop(g, Square(0, 1), 1, 0);
         AddLoop(g, {{0.2, 2e-5}, {0.2, 0.5}, {0.8, 0.5}, {0.8, 2e-5}}, 1, 0);
       },
       0.1, 1 - 0.6 * (0.5 - 2e-5)},
      // Flanks that bend alike.
      {"slot of splines", [](auto& g) { ASSERT_TRUE(g.Parse(BentSlot(3), "slot")); }, 0.1, 0},
      {"slot of arcs", [](auto& g) { ASSERT_TRUE(g.Parse(BentSlot(4), "slot")); }, 0.1, 0},
  };
  for (const bool quad : {false, true}) {
    meshingParameters.quad = quad;
    for (const auto& [name, add, h, area] : slots) {
      SCOPED_TRACE(testing::Message() << name << ", quad " << quad);
      geometry = {};
      add(geometry);
      ASSERT_EQ(Generate(h), MeshingOutcome::Done);
      EXPECT_THAT(mesh, IsValidPlanarMesh());
      ExpectCurvesApart(mesh, geometry);
      if (area > 0) {
        EXPECT_NEAR(Area(mesh) / area, 1, 1e-12);
      }
    }
  }
}

// Each domain was written on its own, and the corners of their common side differ by rounding.
TEST_F(PlanarMeshing, JoinsASideThatTwoDomainsWriteEachForItself) {
  AddLoop(geometry, Square(0, 1), 1, 0);
  AddLoop(geometry, {{1 + 1e-7, 0}, {2, 0}, {2, 1}, {1 + 1e-7, 1}}, 2, 0);
  ASSERT_EQ(Generate(0.3), MeshingOutcome::Done);
  EXPECT_THAT(mesh, IsValidPlanarMesh());
  std::set<IndexPair> first;
  std::set<IndexPair> second;
  for (const Segment& segment : mesh.segments) {
    if (segment.edgenr == 2) first.insert(IndexPair(segment.p1, segment.p2).Sorted());
    if (segment.edgenr == 8) second.insert(IndexPair(segment.p1, segment.p2).Sorted());
  }
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

TEST_F(PlanarMeshing, RefusesACrossingBeforeMeshingAndNamesIt) {
  std::vector<SplinePoint2d> wobbly;  // 200 corners, one of them pushed across the far side
  for (int i = 0; i < 200; ++i) {
    const double angle = 2 * std::numbers::pi * i / 200;
    const double radius = 1 + 0.05 * std::sin(7 * i);
    wobbly.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  wobbly[100] = {1.5, 0.01};
  std::vector<SplinePoint2d> star;  // 101 corners 1e-3 from the origin, joined to every second one
  for (int i = 0; i < 101; ++i) {
    const double angle = 4 * std::numbers::pi * i / 101;
    star.push_back({1e-3 * std::cos(angle), 1e-3 * std::sin(angle)});
  }
  const struct {
    const char* name;
    std::function<void(SplineGeometry2d&)> add;
    const char* message;
    double h = 0.1;
  } cases[] = {
      {"figure eight",
       [](auto& g) {
         AddLoop(g, {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 1, 0);
       },
       "The boundary of domain 1 crosses itself at (0.5, 0.5), where curve 1 crosses curve 3"},
      {"many corners", [&](auto& g) { AddLoop(g, wobbly, 1, 0); },
       "The boundary of domain 1 crosses itself at (1.01"},
      // The corners of each square lie on nodes of the other's sides.
      {"two domains at nodes",
       [](auto& g) {
         AddLoop(g, Square(0, 1), 1, 0);
         AddLoop(g, {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}, 2, 0);
       },
       "The boundaries of domains 1 and 2 cross at (1, 0.5), where curve 2 crosses curve 5"},
      {"two domains between nodes",
       [](auto& g) {
         AddLoop(g, Square(0, 1), 1, 0);
         AddLoop(g, {{0.53, 0.47}, {1.53, 0.47}, {1.53, 1.47}, {0.53, 1.47}}, 2, 0);
       },
       "The boundaries of domains 1 and 2 cross at (1, 0.47)"},
      // A crack of no width: its flanks would be joined into one line, and the crack closed.
      {"crack of coincident flanks",
       [](auto& g) {
         AddLoop(g, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}, {0.6, 0.5}, {0, 0.5}}, 1, 0);
       },
       "The boundary of domain 1 runs back along itself from (0.6, 0.5)"},
      // Each side of the star is cut at its middle, nearer to a corner of the star than a tenth of
      // a piece; the merging distance shrinks with the geometry, so that the two stay apart.
      {"small star", [&](auto& g) { AddLoop(g, star, 1, 0); },
       "The boundary of domain 1 crosses itself at (0.000998066, 3.10547e-05)", 1e-4},
  };
  for (const auto& [name, add, message, h] : cases) {
    SCOPED_TRACE(name);
    geometry = {};
    add(geometry);
    const CapturedOutput console;
    EXPECT_EQ(Generate(h), MeshingOutcome::Failed);
    EXPECT_THAT(console.Text(), HasSubstr(std::string("ERROR: ") + message));
    EXPECT_THAT(console.Text(), testing::Not(HasSubstr("trying again")));
  }
}

// Triangles need an angle at least as small as the corner, but quadrilaterals can halve the
// corner's neighbours into one; quadrilaterals cannot stand across a channel that triangles fill.
TEST_F(PlanarMeshing, NamesTheCornerOrTheNarrowPlaceWhereItGivesUp) {
  const double wedge = 0.1 * std::numbers::pi / 180;
  const struct {
    const char* name;
    std::vector<SplinePoint2d> corners;
    bool quad;
    const char* message;  ///< null when the domain is meshed
  } cases[] = {
      {"sharp wedge",
       {{0, 0}, {1, 0}, {std::cos(wedge), std::sin(wedge)}},
       false,
       ": its sharpest corner, of 0.1 degrees, is at (0, 0)"},
      {"sharp wedge", {{0, 0}, {1, 0}, {std::cos(wedge), std::sin(wedge)}}, true, nullptr},
      {"channel", {{0, 0}, {1, 0}, {1, 1e-4}, {0, 1e-4}}, false, nullptr},
      {"channel", {{0, 0}, {1, 0}, {1, 1e-4}, {0, 1e-4}}, true, ": it is narrowest, 0.0001 across"},
  };
  for (const auto& [name, corners, quad, message] : cases) {
    SCOPED_TRACE(testing::Message() << name << ", quad " << quad);
    meshingParameters.quad = quad;
    geometry = {};
    AddLoop(geometry, corners, 1, 0);
    const CapturedOutput console;
    if (message == nullptr) {
      ASSERT_EQ(Generate(0.1), MeshingOutcome::Done);
      EXPECT_THAT(mesh, IsValidPlanarMesh());
    } else {
      EXPECT_EQ(Generate(0.1), MeshingOutcome::Failed);
      EXPECT_THAT(console.Text(), HasSubstr(std::string("Domain 1 could not be meshed") + message));
    }
  }
}

TEST_F(PlanarMeshing, KeepsACurveInsideADomain) {
  ASSERT_TRUE(
      geometry.Parse("x 3 6  0 0 1  1 0 1  1 1 1  0 1 1  0.2 0.3 1  0.8 0.6 1 "
                     "5  1 0 2 1 2 1  1 0 2 2 3 1  1 0 2 3 4 1  1 0 2 4 1 1  1 1 2 5 6 1",
                     "slit"));
  for (const bool quad : {false, true}) {
    meshingParameters.quad = quad;
    ASSERT_EQ(Generate(0.15), MeshingOutcome::Done);
    EXPECT_NEAR(Area(mesh), 1, 1e-12);
    for (const Segment& segment : mesh.segments) {
      EXPECT_TRUE(mesh.IsBoundaryEdge(segment.p1, segment.p2));
    }
  }
}

TEST_F(PlanarMeshing, NamesTheDomainThatItCannotMesh) {
  const auto expectFailure = [&](double h, const std::string& message) {
    const CapturedOutput console;
    EXPECT_EQ(Generate(h), MeshingOutcome::Failed);
    EXPECT_THAT(console.Text(), HasSubstr("ERROR: " + message));
    geometry = {};
  };
  expectFailure(1, "The geometry has no domain");

  AddLoop(geometry, Square(0, 1), 1, 0);
  expectFailure(1e-9, "The mesh size 1e-09 is too small");

  AddLoop(geometry, Square(0, 1), 2, 0);
  geometry.splines.DeleteLast();
  expectFailure(0.3, "The boundary of domain 2 is not closed");

  AddLoop(geometry, Square(0, 1), 0, 1);
  expectFailure(0.3, "The boundary of domain 1 runs the wrong way");

  // The area is positive in sum, but from the second loop the front would go outwards for ever.
  AddLoop(geometry, Square(0, 2), 1, 0);
  AddLoop(geometry, Square(3, 1), 0, 1);
  expectFailure(0.6, "Domain 1 could not be meshed");
}

TEST_F(PlanarMeshing, DomainsMayTouchButNotOverlap) {
  const struct {
    std::vector<SplinePoint2d> secondLoop;
    bool overlaps;
  } cases[] = {
      {{{0.45, 0.45}, {0.46, 0.45}, {0.46, 0.46}}, true},  // within one element
      {Square(0.99, 1), true},
      {Square(0, 1), true},
      {Square(1, 1), false},
      {Square(1, 0.77), false},  // along a side that the two divide differently
  };
  for (const bool quad : {false, true}) {
    meshingParameters.quad = quad;
    for (const auto& [secondLoop, overlaps] : cases) {
      SCOPED_TRACE(secondLoop[1].Position());
      geometry = {};
      AddLoop(geometry, Square(0, 1), 1, 0);
      AddLoop(geometry, secondLoop, 2, 0);
      const CapturedOutput console;
      EXPECT_EQ(Generate(0.3), overlaps ? MeshingOutcome::Failed : MeshingOutcome::Done);
      EXPECT_EQ(console.Text().find(" overlaps domain ") != std::string::npos, overlaps);
    }
  }
}

TEST_F(PlanarMeshing, AStopIsNoError) {
  AddLoop(geometry, Square(0, 1), 1, 0);
  multithread.terminate = 1;
  EXPECT_EQ(Generate(0.3), MeshingOutcome::Stopped);
  EXPECT_THAT(output.Text(), testing::Not(HasSubstr("ERROR")));
}

}  // namespace
}  // namespace kelmor
