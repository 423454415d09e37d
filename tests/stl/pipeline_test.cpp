#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <tuple>
#include <vector>

#include "foundation/text/files.h"
#include "stl/io/stl_reader.h"
#include "stl/meshing/feature_lines.h"
#include "stl/meshing/overlaps.h"
#include "stl/meshing/size_bounds.h"
#include "tests/stl/stl_test.h"
#include "tests/support/mesh_validator.h"

namespace kelmor {
namespace {

/// Cuts the first facet in two, and closes the T-joint with a facet that has no area.
Facets WithTJoint(Facets facets) {
  const auto [a, b, c] = facets[1].corners;
  const Point3d middle = b + 0.3 * (c - b);
  facets[1] = Facet(a, b, middle);
  return Joined(facets, {Facet(a, middle, c), Facet(b, c, middle)});
}

/// Two facets that share a side: the first is (a, b, c), the second (a, c, e).
struct FacetPair {
  int first = 0;
  int second = 0;
  Point3d a, b, c, e;
};

/// The first such pair whose normals have the cosine `cosine`.

FacetPair FindPair(const Facets& facets, double cosine) {
  for (const int i : facets.Indices()) {
    for (const int j : facets.Indices()) {
      if (i == j || std::abs(facets[i].normal * facets[j].normal - cosine) > 1e-9) continue;
      const auto& [p0, p1, p2] = facets[i].corners;
      const auto& q = facets[j].corners;
      for (const auto& [a, b, c] :
           {std::array{p1, p2, p0}, std::array{p2, p0, p1}, std::array{p0, p1, p2}}) {
        for (int k = 0; k < 3; ++k) {
          if (q[k] == a && q[(k + 1) % 3] == c) return {i, j, a, b, c, q[(k + 2) % 3]};
        }
      }
    }
  }
  return {};
}

/// A facet beside a side between two planes at a right angle is cut, and a needle, one
/// thousandth as wide as long, stands on that side between the two parts. It lies at 45 degrees
/// to both planes, and so its tip is a corner of a face that no element fits into.
Facets WithNeedle(Facets facets) {
  const FacetPair pair = FindPair(facets, 0);
  const Point3d& p = pair.c;  // the needle's tip; the shared side runs from p to q in `first`
  const Point3d& q = pair.a;
  const Point3d& x = pair.b;
  const Point3d r =
      q + 1e-3 * Dist(p, q) * (facets[pair.first].normal + facets[pair.second].normal).Normalized();
  facets[pair.first] = Facet(p, r, x);
  return Joined(facets, {Facet(r, q, x), Facet(p, q, r)});
}

/// Beside a side between two facets of one plane, the surface is folded back on itself: a sliver
/// turned over lies on the first facet, and the second, cut in three, reaches over it.
Facets WithFold(Facets facets) {
  const FacetPair pair = FindPair(facets, 1);
  const auto& [a, b, c, e] = std::tie(pair.a, pair.b, pair.c, pair.e);
  const Point3d d = c + 0.01 * (b - c);
  facets[pair.second] = Facet(a, c, d);
  return Joined(facets, {Facet(a, d, e), Facet(d, c, e)});
}

/// A plate with two holes, of a few hundred facets.
Facets GenusTwoFacets() {
  return FacetsOf(VoxelSurface({10, 6, 2}, {5, 3, 1}, [](int i, int j, int /*k*/) {
    return (j / 2 == 1 && (i / 2 == 1 || i / 2 == 3)) ? 0 : 1;
  }));
}

Facets TubeFacets(int sectors, double wall, double height) {
  const Point2d profile[] = {{1 - wall, 0}, {1, 0}, {1, height}, {1 - wall, height}, {1 - wall, 0}};
  return RevolvedFacets(profile, sectors);
}

struct Body {
  const char* name;
  std::function<Facets()> facets;
  double meshsize;
  double tolerance;  ///< Of the volume, relative.
};

void PrintTo(const Body& body, std::ostream* out) { *out << body.name; }

const std::vector<Body> bodies{
    {"HollowBox", [] { return FacetsOf(HollowBoxSurface(1)); }, 1000, 1e-9},
    {"TwoBodies",
     [] {
       return Joined(FacetsOf(LShapeSurface(2)), Moved(FacetsOf(TetSurface()), 1, {0, 0, 2}));
     },
     0.6, 1e-9},
    {"Ball", [] { return FacetsOf(BallSurface(10)); }, 0.25, 0.06},
    {"Torus", [] { return FacetsOf(TorusSurface(16)); }, 0.3, 0.1},
    {"RodOfThinTriangles", [] { return CylinderFacets(120, 4); }, 0.5, 0.05},
    {"ConeWithALargeFan", [] { return ConeFacets(150, 2); }, 0.3, 0.05},
    {"ConeWithAFineFan", [] { return ConeFacets(2000, 2); }, 0.3, 0.05},
    // Tips that a front only circles, at every size: fans close them.
    {"SlenderCone", [] { return ConeFacets(200, 20); }, 1000, 0.15},
    {"SlenderConeOnACylinder",
     [] {
       return RevolvedFacets(std::array<Point2d, 4>{{{0, 0}, {1, 0}, {1, 4}, {0, 24}}}, 100);
     },
     1000, 0.15},
    {"ConesTipToTip",
     [] {
       return RevolvedFacets(std::array<Point2d, 5>{{{0, -2}, {1, -2}, {0, 0}, {1, 2}, {0, 2}}},
                             24);
     },
     0.6, 0.1},
    {"LensWithinOneElement", [] { return ConeFacets(20, 0.1); }, 1000, 0.7},
    {"TJoint", [] { return WithTJoint(ConeFacets(5, 2)); }, 0.5, 1e-9},
    // Slivers as CAD programs write them, which alone would be faces without a mesh.
    {"NeedleAtAnEdge", [] { return WithNeedle(FacetsOf(BoxSurface(2))); }, 0.3, 1e-3},
    {"FoldedGenusTwo", [] { return WithFold(GenusTwoFacets()); }, 0.4, 1e-9},
    // Their sides are strips of two triangles whose corners are narrower than a degree, but they
    // are walls of the part, as wide as the plate is thick: closing one would tilt a whole face.
    {"ThinPlate",
     [] {
       return FacetsOf(BoxSurface(1, {40, 20, 0.5}));
     },
     1000, 1e-9},
    {"ThinnerPlate",
     [] {
       return FacetsOf(BoxSurface(1, {40, 20, 0.04}));
     },
     1000, 1e-9},
    {"ThinTube", [] { return TubeFacets(16, 0.02, 2.5); }, 1000, 0.2},
    {"SmallAndFarAway",
     [] {
       return Moved(CylinderFacets(24, 1), 1e-3, {2, 1, 3});
     },
     4e-4, 0.05},
    {"Large", [] { return Moved(CylinderFacets(24, 1), 1e4, {}); }, 4e3, 0.05},
};

class STLBodies : public STLTest, public testing::WithParamInterface<Body> {};

TEST_P(STLBodies, AreFilledWithAValidMeshThatLiesOnTheTriangles) {
  const Facets facets = GetParam().facets();
  meshingParameters.meshsize = GetParam().meshsize;
  Load(facets);
  ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Done) << output.Text();

  const Mesh& mesh = *slot.Get();
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  EXPECT_NEAR(Volume(mesh) / EnclosedVolume(facets), 1, GetParam().tolerance);
  for (const SurfaceElement& element : mesh.surfaceElements) {
    for (int k = 1; k <= 3; ++k) {
      const STLTriangle& triangle = geometry->triangles[element.GeomInfo(k)];
      const Point3d& p = mesh.points[element.PNum(k)];
      ASSERT_EQ(triangle.facenum, element.index);
      ASSERT_LT(Dist(p, triangle.NearestPoint(geometry->points, p)), 1e-5 * triangle.radius);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, STLBodies, testing::ValuesIn(bodies), testing::PrintToStringParamName());

using STLPipeline = STLTest;

TEST_F(STLPipeline, StepByStepGivesTheSameMeshAsOneRun) {
  Load(ConeFacets(24, 2));
  ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Done);
  const std::shared_ptr<Mesh> atOnce = slot.Get();
  for (int step = 1; step <= 6; ++step) ASSERT_EQ(RunSteps(step, step), MeshingOutcome::Done);
  EXPECT_NE(slot.Get(), atOnce);
  EXPECT_EQ(slot.Get()->points, atOnce->points);

  EXPECT_EQ(RunSteps(6, 6, "m"), MeshingOutcome::Done);
  EXPECT_EQ(meshingParameters.optstring2d, MeshingParameters().optstring2d);
  EXPECT_EQ(meshingParameters.optstring3d, MeshingParameters().optstring3d);
}

TEST_F(STLPipeline, AStepOutOfTurnIsRefused) {
  const auto refusal = [&](int step) {
    const CapturedOutput messages;
    EXPECT_EQ(RunSteps(step, step), MeshingOutcome::Failed);
    return messages.Text();
  };
  using testing::HasSubstr;
  Load(Cube());
  EXPECT_THAT(refusal(3), HasSubstr("'analyse geometry' first"));
  ASSERT_EQ(RunSteps(1, 2), MeshingOutcome::Done);
  EXPECT_THAT(refusal(5), HasSubstr("'meshing->mesh surface' first"));
  ASSERT_EQ(RunSteps(3, 3), MeshingOutcome::Done);
  EXPECT_THAT(refusal(3), HasSubstr("Already meshed"));
  EXPECT_THAT(refusal(6), HasSubstr("'meshing->mesh volume' first"));
  ASSERT_EQ(RunSteps(5, 5), MeshingOutcome::Done);
  EXPECT_THAT(refusal(5), HasSubstr("Volume already meshed!"));

  slot.Get()->DeleteVolumeElements();
  EXPECT_EQ(RunSteps(5, 6), MeshingOutcome::Done);
  slot.Replace(nullptr);
  EXPECT_THAT(refusal(6), HasSubstr("'meshing->analyse geometry' first"));
}

TEST_F(STLPipeline, AStoppedStepIsNotDoneAndCanBeRunAgain) {
  Load(CylinderFacets(24, 1));
  const STLProgress& progress = geometry->progress;
  const std::pair<int, const bool*> steps[] = {
      {1, &progress.analysisdone}, {3, &progress.surfacemeshdone}, {5, &progress.volumemeshdone}};
  for (const auto& [step, done] : steps) {
    multithread.terminate = 1;
    EXPECT_EQ(RunSteps(step, 6), MeshingOutcome::Stopped);
    EXPECT_FALSE(*done);
    multithread.terminate = 0;
    EXPECT_EQ(RunSteps(step, step), MeshingOutcome::Done);
  }
  EXPECT_THAT(*slot.Get(), IsValidVolumeMesh());
}

TEST_F(STLPipeline, SplitSegmentsStayOnTheirLineAndKnowTheirTriangles) {
  Analyse(CylinderFacets(40, 1));
  Mesh& mesh = *slot.Get();
  ASSERT_TRUE(STLMeshFeatureLines(*geometry, mesh));
  const Array<Segment> all = mesh.segments;
  SplitSegments(*geometry, mesh, all);

  ASSERT_EQ(mesh.segments.Size(), 2 * all.Size());
  EXPECT_EQ(mesh.points.Size(), all.Size());
  for (const Segment& segment : mesh.segments) {
    const STLTriangle& triangle = geometry->triangles[segment.geominfo2];
    const Point3d& p = mesh.points[segment.p2];
    EXPECT_EQ(triangle.facenum, segment.si);
    EXPECT_LT(Dist(p, triangle.NearestPoint(geometry->points, p)), 1e-9);
  }
}

TEST_F(STLPipeline, CornersThatCollapseAreOpened) {
  // Sizes at which the faces of a low roof have the same edge as its base, or lie in the base.
  for (const int corners : {3, 4, 5}) {
    for (const double meshsize : {1000.0, 0.9, 0.6, 0.45}) {
      meshingParameters.meshsize = meshsize;
      Load(ConeFacets(corners, 0.1));
      ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Done) << corners << " corners at " << meshsize;
      EXPECT_THAT(*slot.Get(), IsValidVolumeMesh());
      EXPECT_GT(MinDihedralAngle(*slot.Get()), 0.1);
    }
  }
}

TEST_F(STLPipeline, ElementsThatCrossFromACommonCornerOverlap) {
  // The second triangle stands on the first, passes beside it, or cuts through it.
  const struct {
    Point3d lower, upper;
    bool overlaps;
  } cases[] = {{{1, 1, 0.1}, {1, 1, 1}, false},
               {{-1, -1, -1}, {-1, -1, 1}, false},
               {{-1, 1, 0}, {-1, -1, 0}, false},
               {{1, 1, -1}, {1, 1, 1}, true},
               {{9, 9, 1}, {9, 9, -1}, true}};
  for (const auto& [lower, upper, overlaps] : cases) {
    Mesh mesh;
    for (const Point3d& p : {Point3d(), {3, 0, 0}, {0, 3, 0}, lower, upper}) mesh.AddPoint(p);
    mesh.AddFaceDescriptor(FaceDescriptor(1, 1, 0, 0));
    for (const int second : {2, 4}) {
      SurfaceElement element(3);
      element.index = element.PNum(1) = 1;
      element.PNum(2) = second;
      element.PNum(3) = second + 1;
      mesh.AddSurfaceElement(element);
    }
    EXPECT_EQ(FlagOverlaps(mesh), overlaps) << lower;
  }
}

TEST_F(STLPipeline, BodiesThatCutThroughEachOtherFail) {
  Load(Joined(Cube(), Moved(Cube(), 0.4, {0.3, 0.2, 0.9})));
  EXPECT_EQ(RunSteps(1, 6), MeshingOutcome::Failed);
  EXPECT_TRUE(Printed("The surface intersects itself"));
  EXPECT_TRUE(Printed("Give up because of too many trials"));
}

/// A prism over a star, its two ends split into fans from one corner as if they were convex: the
/// fans reach outside the star and overlap each other.
Facets StarPrismFannedAtItsEnds(int corners, double height, double twist) {
  std::vector<Point3d> bottom;
  std::vector<Point3d> top;
  for (int i = 0; i < corners; i++) {
    const double radius = i % 2 == 0 ? 10 : 3;
    const double angle = 2 * std::numbers::pi * i / corners;
    bottom.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0);
    top.emplace_back(radius * std::cos(angle + twist), radius * std::sin(angle + twist), height);
  }
  Facets facets;
  for (int i = 1; i + 1 < corners; i++) {
    facets.Append(Facet(bottom[0], bottom[i + 1], bottom[i]));
    facets.Append(Facet(top[0], top[i], top[i + 1]));
  }
  for (int i = 0; i < corners; i++) {
    const int j = (i + 1) % corners;
    facets.Append(Facet(bottom[i], bottom[j], top[j]));
    facets.Append(Facet(bottom[i], top[j], top[i]));
  }
  return facets;
}

struct CrossingSurface {
  const char* name;
  std::function<Facets()> facets;
  double meshsize;
};

void PrintTo(const CrossingSurface& surface, std::ostream* out) { *out << surface.name; }

const std::vector<CrossingSurface> crossingSurfaces{
    {"BallsThatCutThroughEachOther",
     [] {
       return Joined(FacetsOf(BallSurface(4)), Moved(FacetsOf(BallSurface(4)), 1, {1, 0, 0}));
     },
     0.3},
    // The fans reach outside the star and overlap each other; each repair would refine them.
    {"StarPrismFannedAtItsEnds", [] { return StarPrismFannedAtItsEnds(20, 20, 0.5); }, 1e10},
    // Its tube passes through the axis, where its triangles meet at two points.
    {"SpindleTorus", [] { return TorusFacets(0.6, 1, 40, 20); }, 1e10},
};

class STLCrossings : public STLTest, public testing::WithParamInterface<CrossingSurface> {};

// Each crossing spans more than the mesh size there, so elements of any size would cross too. The
// run ends before the lines are meshed, and so before the first face.
TEST_P(STLCrossings, AreRefusedAtTheCrossingBeforeTheyAreMeshed) {
  meshingParameters.meshsize = GetParam().meshsize;
  Load(GetParam().facets());
  EXPECT_EQ(RunSteps(1, 6), MeshingOutcome::Failed);
  EXPECT_TRUE(Printed("The surface intersects itself, as at triangle ")) << output.Text();
  EXPECT_TRUE(slot.Get()->segments.Empty());
  EXPECT_GT(geometry->doctor.markedtrigs.Position(1), 0);
}

INSTANTIATE_TEST_SUITE_P(, STLCrossings, testing::ValuesIn(crossingSurfaces),
                         testing::PrintToStringParamName());

// Even at the coarsest settings the sides that run from the points where the tube meets the axis
// ask for elements smaller than the crossing there, so the run ends before the front would get
// stuck at it.
TEST_F(STLPipeline, ATubeThroughTheAxisEndsTheRunAtTheCrossingAtTheCoarsestSettings) {
  meshingParameters.meshsize = 1000;
  meshingParameters.curvaturesafety = 1;
  meshingParameters.segmentsperedge = 0.3;
  meshingParameters.grading = 0.7;
  stlOptions.resthsurfcurvfac = 0.25;
  stlOptions.resthchartdistfac = 0.8;
  stlOptions.resthlinelengthfac = 0.2;
  stlOptions.resthcloseedgefac = 0.5;
  stlOptions.resthedgeanglefac = 0.25;
  Load(TorusFacets(0.95, 1, 30, 12));
  EXPECT_EQ(RunSteps(1, 6), MeshingOutcome::Failed);
  EXPECT_TRUE(Printed("The surface intersects itself, as at triangle ")) << output.Text();
  EXPECT_TRUE(slot.Get()->segments.Empty());
}

struct HugeSurface {
  const char* name;
  std::function<Facets()> facets;
};

void PrintTo(const HugeSurface& surface, std::ostream* out) { *out << surface.name; }

const std::vector<HugeSurface> hugeSurfaces{
    {"Cube", [] { return Moved(FacetsOf(BoxSurface(1)), 1e12, {}); }},
    {"Ball", [] { return Moved(FacetsOf(BallSurface(4)), 1e9, {}); }},
    {"Cone", [] { return Moved(ConeFacets(32, 2), 1e12, {}); }},
};

class STLHugeSurfaces : public STLTest, public testing::WithParamInterface<HugeSurface> {};

TEST_P(STLHugeSurfaces, AreRefusedBeforeTheyAreMeshed) {
  meshingParameters.meshsize = 1000;
  Load(GetParam().facets());
  EXPECT_EQ(RunSteps(1, 6), MeshingOutcome::Failed);
  EXPECT_TRUE(Printed("The surface would need about ")) << output.Text();
  EXPECT_TRUE(Printed("that can be made; its triangle ")) << output.Text();
  EXPECT_TRUE(slot.Get()->segments.Empty());
}

INSTANTIATE_TEST_SUITE_P(, STLHugeSurfaces, testing::ValuesIn(hugeSurfaces),
                         testing::PrintToStringParamName());

// A surface that fits may still have lines that are far finer, or enclose a volume that is not.
TEST_F(STLPipeline, LinesAndVolumeAreMeasuredBeforeTheyAreMeshed) {
  Analyse(Cube());
  Mesh& mesh = *slot.Get();
  mesh.SetGlobalH(1e-5);
  EXPECT_TRUE(CheckLinesFit(*geometry, mesh));
  EXPECT_TRUE(CheckVolumeFits(*geometry, 0.01));
  EXPECT_FALSE(Printed("that can be made"));

  mesh.SetGlobalH(1e-7);
  EXPECT_FALSE(CheckLinesFit(*geometry, mesh));
  EXPECT_TRUE(Printed("The lines would need 1.2e+08 segments")) << output.Text();
  EXPECT_FALSE(CheckVolumeFits(*geometry, 0.001));
  EXPECT_TRUE(Printed("The volume would need about ")) << output.Text();
}

// A cube whose surface a few hundred thousand triangles cover, but whose volume would need more
// tetrahedra than can be made: a job that would fill it ends before it meshes the surface in vain.
TEST_F(STLPipeline, AVolumeThatDoesNotFitIsRefusedBeforeTheSurfaceIsMeshed) {
  meshingParameters.meshsize = 1.0 / 120;
  Load(Cube());
  EXPECT_EQ(RunSteps(1, 6), MeshingOutcome::Failed);
  EXPECT_TRUE(Printed("The volume would need about ")) << output.Text();
  EXPECT_TRUE(slot.Get()->segments.Empty());
  EXPECT_TRUE(slot.Get()->surfaceElements.Empty());
}

TEST_F(STLPipeline, AStepNarrowerThanAnyElementIsLeftOut) {
  // Two unit cubes side by side, and a wedge on the first that is as thin as a CAD program's
  // tolerance: its sides are strips of two needles each, which are closed on loading.
  constexpr double thickness = 0.005;
  Facets facets = FacetsOf(VoxelSurface(
      {2, 1, 2}, {2, 1, 2}, [](int i, int /*j*/, int k) { return i == 1 && k == 1 ? 0 : 1; }));
  for (STLFacet& facet : facets) {
    for (Point3d& corner : facet.corners)
      corner.z = std::min(corner.z, 1 + thickness * (corner.z - 1));
    facet = Facet(facet.corners[0], facet.corners[1], facet.corners[2]);
  }
  Load(facets);
  EXPECT_EQ(geometry->status, STLStatus::Good);
  EXPECT_LT(geometry->triangles.Size(), facets.Size());
  ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Done) << output.Text();
  const Mesh& mesh = *slot.Get();
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  EXPECT_NEAR(Volume(mesh) / EnclosedVolume(facets), 1, 3 * thickness);
  EXPECT_TRUE(mesh.SurvivesSaving());
}

TEST_F(STLPipeline, TheExampleMeshes) {
  geometry = ReadAscii(ReadFile(KELMOR_SOURCE_DIR "/examples/pulley.stl").value(), "pulley.stl");
  ASSERT_NE(geometry, nullptr);
  ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Done);
  EXPECT_THAT(*slot.Get(), IsValidVolumeMesh());
}

TEST_F(STLPipeline, AShapeMeshesAlikeAtAnySizeThatCanBeRead) {
  struct Result {
    int surfaceElements;
    double surfaceAngle, dihedralAngle;
  };
  // Smooth, and with edges and corners. Beyond the ordinary sizes every fixed length grows with
  // the shape, so the surface meshes are the same; the volume's inner points differ by rounding.
  const std::pair<const char*, Facets> shapes[] = {{"ball", FacetsOf(BallSurface(4))},
                                                   {"cylinder", CylinderFacets(16, 1.5)}};
  for (const auto& [name, facets] : shapes) {
    std::map<double, Result> results;
    for (const double scale : {1e-3, 1.0, 1e6, 1e9, 1e12, 1e15}) {
      meshingParameters = {};
      meshingParameters.meshsize = 0.4 * scale;
      const Facets scaled = Moved(facets, scale, {});
      Load(scaled);
      ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Done) << name << " at " << scale;
      const Mesh& mesh = *slot.Get();
      EXPECT_THAT(mesh, IsValidVolumeMesh());
      EXPECT_NEAR(Volume(mesh) / EnclosedVolume(scaled), 1, 0.15) << name << " at " << scale;
      results[scale] = {mesh.surfaceElements.Size(), MinSurfaceAngle(mesh), MinDihedralAngle(mesh)};
    }
    for (const auto& [scale, result] : results) {
      const Result& ordinary = results[1];
      EXPECT_NEAR(result.surfaceAngle, ordinary.surfaceAngle, 8) << name << " at " << scale;
      EXPECT_NEAR(result.dihedralAngle, ordinary.dihedralAngle, 8) << name << " at " << scale;
      if (scale < 1e6) continue;
      const Result& large = results[1e6];
      EXPECT_EQ(result.surfaceElements, large.surfaceElements) << name << " at " << scale;
      EXPECT_NEAR(result.surfaceAngle, large.surfaceAngle, 0.01) << name << " at " << scale;
    }
  }
}

/// A cone of equal sectors round the z axis, its tip at the given height over a base of radius 1,
/// as a file written sector by sector gives it: the facet to the tip, then the one to the centre.
Facets ConeBySectors(int sectors, double height) {
  const auto corner = [&](int i) {
    const double angle = 2 * std::numbers::pi * (i % sectors) / sectors;
    return Point3d(std::cos(angle), std::sin(angle), 0);
  };
  Facets facets;
  for (int i = 0; i < sectors; ++i) {
    facets.Append(Facet(corner(i), corner(i + 1), {0, 0, height}));
    facets.Append(Facet(corner(i + 1), corner(i), {0, 0, 0}));
  }
  return facets;
}

/// The sizing options of the five finenesses, from the coarsest.
struct Fineness {
  double curvatureSafety, segmentsPerEdge, grading;
  double chartDistance, lineLength, closeEdges;

  void Set() const {
    meshingParameters = {};
    meshingParameters.curvaturesafety = curvatureSafety;
    meshingParameters.segmentsperedge = segmentsPerEdge;
    meshingParameters.grading = grading;
    stlOptions.resthchartdistfac = chartDistance;
    stlOptions.resthlinelengthfac = lineLength;
    stlOptions.resthcloseedgefac = closeEdges;
  }
};

const Fineness finenesses[] = {{1, 0.3, 0.7, 0.8, 0.2, 0.5},
                               {1.5, 0.5, 0.5, 1, 0.35, 1},
                               {2, 1, 0.3, 1.5, 0.5, 2},
                               {3, 2, 0.2, 2, 1.5, 3.5},
                               {5, 3, 0.1, 5, 3, 5}};

// Rounding alone parts copies of a symmetric surface that differ by a scale of 1e-9: points lie on
// the edges of free zones, wedges at the tip point along the surface, and rules tie. Each such
// place is settled as it would be without rounding. Near the tip the elements at a point wrap
// round the axis, beyond what its tangent plane can show; smoothing them there once moved the
// point wherever its search happened to stop. So these copies mesh alike at the sizes of every
// fineness.
TEST_F(STLPipeline, CopiesThatRoundingAloneTellsApartMeshAlike) {
  struct Case {
    const char* name;
    Facets cone;
    std::vector<int> levels;
  };
  const Case cases[] = {{"60 sectors, height 5", ConeFacets(60, 5), {1, 2, 3, 4, 5}},
                        {"24 sectors, height 5", ConeFacets(24, 5), {2}},
                        {"24 sectors, height 3, by sectors", ConeBySectors(24, 3), {4}}};
  for (const Case& cone : cases) {
    for (const int number : cone.levels) {
      SCOPED_TRACE(testing::Message() << cone.name << ", fineness " << number);
      const Fineness& fineness = finenesses[number - 1];
      std::vector<std::pair<int, double>> results;
      for (const double scale : {1 - 1e-9, 1.0, 1 + 1e-9}) {
        fineness.Set();
        Load(Moved(cone.cone, scale, {}));
        ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Done) << "at " << scale;
        const Mesh& mesh = *slot.Get();
        EXPECT_THAT(mesh, IsValidVolumeMesh());
        results.emplace_back(mesh.volumeElements.Size(), MinDihedralAngle(mesh));
      }
      for (const auto& [elements, angle] : results) {
        EXPECT_NEAR(elements, results[1].first, 0.1 * results[1].first);
        EXPECT_NEAR(angle, results[1].second, 3);
      }
    }
  }
}

// A plate of two triangles per face has no points along its lines between the corners, so the
// sizes along them are sampled between sizes at the corners that the thickness sets and the far
// larger ones between. The two lines along a side must be divided alike, or the side, far thinner
// than its segments are long, cannot be filled between them.
TEST_F(STLPipeline, PlatesFarThinnerThanWideMeshAtEveryFineness) {
  const std::pair<const char*, Facets> plates[] = {
      {"plate", FacetsOf(BoxSurface(1, {40, 20, 0.02}))},
      {"slanted plate", Slanted(FacetsOf(BoxSurface(1, {20, 40, 0.01})))}};
  for (const auto& [name, facets] : plates) {
    for (const Fineness& fineness : finenesses) {
      fineness.Set();
      meshingParameters.meshsize = 1000;
      Load(facets);
      ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Done) << name << " at " << fineness.grading;
      EXPECT_THAT(*slot.Get(), IsValidVolumeMesh());
      EXPECT_NEAR(Volume(*slot.Get()) / EnclosedVolume(facets), 1, 1e-9) << name;
    }
  }
}

}  // namespace
}  // namespace kelmor
