#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <numbers>
#include <set>
#include <sstream>
#include <utility>

#include "geometry/csg/refinement_surfaces.h"
#include "tests/geometry/csg/csg_fixture.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/scratch_directory.h"

namespace kelmor {
namespace {

const std::string cell =
    "solid x0 = plane(0,0,0;-1,0,0); solid x1 = plane(1,0,0;1,0,0);"
    "solid y0 = plane(0,0,0;0,-1,0); solid y1 = plane(0,1,0;0,1,0);"
    "solid z0 = plane(0,0,0;0,0,-1); solid z1 = plane(0,0,1;0,0,1);"
    "solid cell = x0 and x1 and y0 and y1 and z0 and z1;";
const std::string periodicThreeWays =
    "identify periodic x0 x1; identify periodic y0 y1; identify periodic z0 z1;";

class Identifications : public CsgTest {
protected:
  void MeshValidly(const std::string& statements) {
    ASSERT_EQ(Parse(statements), ParseResult::Accepted) << output.Text();
    ASSERT_EQ(Generate(), MeshingOutcome::Done) << output.Text();
    ASSERT_THAT(CurrentMesh(), IsValidVolumeMesh());
  }

  /// The elements at coordinate 1 along the axis are those at 0, moved, by the pairs of that
  /// number.
  void ExpectPeriodic(int axis) {
    const Mesh& mesh = CurrentMesh();
    const Array<int> partners = mesh.GetIdentificationMap(axis);
    std::set<std::set<int>> images;
    std::set<std::set<int>> farSide;
    for (const SurfaceElement& element : mesh.surfaceElements) {
      if (model.GetSurface(mesh.faceDescriptors[element.index].surfnr)->CurvatureBound() > 0)
        continue;
      const auto points = element.Points();
      const auto liesAt = [&](double x) {
        return std::all_of(points.begin(), points.end(),
                           [&](int i) { return std::abs(mesh.points[i].X(axis) - x) < 1e-9; });
      };
      if (liesAt(1)) farSide.emplace(points.begin(), points.end());
      if (!liesAt(0)) continue;
      std::set<int> image;
      for (const int i : points) {
        ASSERT_NE(partners[i], 0);
        ASSERT_NEAR(Dist(mesh.points[i], mesh.points[partners[i]]), 1, 1e-12);
        image.insert(partners[i]);
      }
      images.insert(image);
    }
    EXPECT_FALSE(images.empty());
    EXPECT_EQ(images, farSide);
  }

  int Count(ElementType type) {
    const Array<Element>& elements = CurrentMesh().volumeElements;
    return std::count_if(elements.begin(), elements.end(),
                         [&](const Element& element) { return element.type == type; });
  }

  /// Whether the elements of the layer, domain 2, are prisms and no others are.
  bool LayerIsPrisms() {
    const Array<Element>& elements = CurrentMesh().volumeElements;
    return std::all_of(elements.begin(), elements.end(), [](const Element& element) {
      return (element.index == 2) == (element.type == ElementType::Prism);
    });
  }

  int QuadCount() {
    const Array<SurfaceElement>& elements = CurrentMesh().surfaceElements;
    return std::count_if(elements.begin(), elements.end(),
                         [](const SurfaceElement& element) { return element.np == 4; });
  }
};

TEST_F(Identifications, PeriodicFacesMatchPointForPoint) {
  meshingParameters.meshsize = 0.3;
  const std::string fillings[] = {"sphere(0.2,0.25,0.3;0.1)", "cylinder(0.4,0.4,0;0.4,0.4,1;0.25)",
                                  "multitranslate(1,0,0;1;multitranslate(0,1,0;1;multitranslate(0,"
                                  "0,1;1;sphere(0.05,0.02,0;0.3))))"};
  for (const std::string& filling : fillings) {
    SCOPED_TRACE(filling);
    MeshValidly(Join(cell, "solid f = ", filling,
                     "; solid a = cell and not f; solid b = cell and f; tlo a; tlo b;",
                     periodicThreeWays));
    for (int axis = 1; axis <= 3; ++axis) ExpectPeriodic(axis);
  }
}

TEST_F(Identifications, ARefinementOfTheSavedMeshKeepsThePairsInTheirDirection) {
  meshingParameters.meshsize = 0.3;
  MeshValidly(Join(cell, "solid f = sphere(0.2,0.25,0.3;0.1); solid a = cell and not f; ",
                   "solid b = cell and f; tlo a; tlo b;", periodicThreeWays));
  const ScratchDirectory directory;
  ASSERT_TRUE(CurrentMesh().Save("cell.vol"));
  const auto loaded = std::make_shared<Mesh>();
  ASSERT_TRUE(loaded->Load("cell.vol"));
  for (int axis = 1; axis <= 3; ++axis) {
    EXPECT_EQ(loaded->GetIdentificationPairs(axis), CurrentMesh().GetIdentificationPairs(axis));
  }

  slot.Replace(loaded);
  ASSERT_TRUE(RefinementSurfaces(model).Refine(CurrentMesh()));
  for (int axis = 1; axis <= 3; ++axis) ExpectPeriodic(axis);
}

TEST_F(Identifications, CoarseEdgesAreCopiedFromTheirOwnTwin) {
  meshingParameters.curvaturesafety = 1;
  meshingParameters.segmentsperedge = 0.3;
  meshingParameters.grading = 0.7;
  const std::string fillings[] = {
      // Two parallel edges, 0.02 apart.
      "multitranslate(1,0,0;1;multitranslate(0,0.32,0;1;cylinder(0,0.3,0;0,0.3,1;0.15)))",
      // Edges of one segment, which must be halved on one side only.
      "multitranslate(1,0,0;1;multitranslate(0,1,0;1;sphere(-0.058,0.084,0.4;0.112)))"};
  for (const std::string& filling : fillings) {
    SCOPED_TRACE(filling);
    MeshValidly(Join(cell, "solid a = cell and not ", filling, "; tlo a;", periodicThreeWays));
    for (int axis = 1; axis <= 3; ++axis) ExpectPeriodic(axis);
  }
}

TEST_F(Identifications, APeriodicSurfaceMayBeNamedByAnIdenticalOne) {
  meshingParameters.meshsize = 0.3;
  MeshValidly("solid a = orthobrick(0,0,0;1,1,1) and not sphere(0.2,0.3,0.3;0.1);" + cell +
              "tlo a;" + periodicThreeWays);
  ASSERT_EQ(Generate(3, 3), MeshingOutcome::Done);
  for (int axis = 1; axis <= 3; ++axis) ExpectPeriodic(axis);
}

TEST_F(Identifications, QuadrilateralsAreCopiedWhole) {
  meshingParameters.meshsize = 0.3;
  meshingParameters.quad = true;
  ASSERT_EQ(Parse(cell + "tlo cell;" + periodicThreeWays), ParseResult::Accepted);
  ASSERT_EQ(Generate(1, 3), MeshingOutcome::Done);
  EXPECT_GT(QuadCount(), 0);
  EXPECT_THAT(CurrentMesh(), IsClosedSurfaceMesh());
  ExpectPeriodic(1);
}

TEST_F(Identifications, FacesOfDifferentOutlineAreReportedNotPeriodic) {
  MeshValidly(cell + "solid a = cell and not sphere(0,0,0;0.4); tlo a; identify periodic x0 x1;");
  EXPECT_THAT(output.Text(), testing::HasSubstr("is not periodic"));
}

TEST_F(Identifications, AThinLayerIsFilledWithPrisms) {
  meshingParameters.meshsize = 0.5;
  const std::string planes = "solid p = plane(0,0,0;0,0,-1); solid q = plane(0,0,0.05;0,0,1);";
  const std::string layers[] = {
      "solid p = plane(0,0,0;0,0,-1); solid q = plane(0,0,5e-5;0,0,1);"
      "solid a = p and q and orthobrick(0,0,-1;0.03,0.02,1);",
      planes + "solid a = p and q and cylinder(0,0,0;0,0,1;2) and not sphere(0.5,0,0.1;0.5);",
      "solid p = cylinder(0,0,0;0,0,1;1); solid q = cylinder(0,0,0;0,0,1;0.95);"
      "solid a = p and not q" +
          BetweenHeights(0, 2) + ";",
      "solid p = cylinder(0,0,0;0,0,1;1); solid q = cylinder(0,0,0;0,0,1;0.95);"
      "solid a = p and not q and orthobrick(0,-2,0;2,2,1);",
      "solid p = sphere(0,0,0;1); solid q = sphere(0,0,0;0.95);"
      "solid a = p and not q and plane(0,0,0.2;0,0,-1);"};
  for (const std::string& layer : layers) {
    for (const char* order : {"p q;", "q p;"}) {
      MeshValidly(layer + "tlo a; identify closesurfaces " + order);
      EXPECT_EQ(Count(ElementType::Prism), CurrentMesh().volumeElements.Size()) << layer << order;
    }
  }
}

TEST_F(Identifications, ALayerThatRunsIntoAThickPartEndsInPyramids) {
  meshingParameters.meshsize = 0.3;
  // The wall shares its side faces with the layer; the pin has the layer's end all round it.
  for (const char* thickPart : {"plane(0.6,0,0;1,0,0)", "cylinder(1,0.7,0;1,0.7,1;0.25)"}) {
    SCOPED_TRACE(thickPart);
    MeshValidly(Join("solid p = plane(0,0,0;0,0,-1); solid q = plane(0,0,0.05;0,0,1);",
                     "solid a = orthobrick(0,0,-0.6;2,1.5,0.6) and (p and q or ", thickPart,
                     "); tlo a; identify closesurfaces p q;"));
    EXPECT_GT(Count(ElementType::Prism), 0);
    EXPECT_GT(Count(ElementType::Pyramid), 0);
  }
}

/// A layer that some size asks to be finer than it is thick, and where its inside lies.
struct FineLayer {
  const char* name;
  std::string statements;
  double volume;
  std::function<bool(const Point3d&)> isInsideLayer;
  std::function<void()> setSizes = [] {};
};

bool IsBetweenHeights(const Point3d& p, double low, double high) {
  return p.z > low + 1e-9 && p.z < high - 1e-9;
}

const std::string plateFaces = "solid p = plane(0,0,0;0,0,-1); solid q = plane(0,0,0.1;0,0,1);";
const std::string plate = plateFaces + "solid a = p and q and orthobrick(0,0,-1;1,0.5,1)";
/// A strip 0.02 wide and 0.3 deep on the plane y = 0, in front of a block as high as the corner.
std::string Strip(const Point3d& corner) {
  return Join("solid f = plane(0,0,0;0,-1,0); solid p = plane(0,0,0;0,0,-1);",
              "solid q = plane(0,0,0.02;0,0,1); solid a = f and p and (q or plane(0,0.3,0;0,-1,0))",
              " and orthobrick(0,-1,-1;", corner.x, ",", corner.y, ",", corner.z,
              "); tlo a; identify closeedges f p q;");
}

bool IsInsideStrip(const Point3d& p) {
  return std::abs(p.y) < 1e-9 && IsBetweenHeights(p, 0, 0.02);
}

// Each size would cut the edges across the layer, and the segments of the layer's sides would then
// no longer pair up crosswise.
TEST_F(Identifications, AnEdgeAcrossALayerIsOneSegmentWhateverTheSize) {
  const auto inPlate = [](const Point3d& p) { return IsBetweenHeights(p, 0, 0.1); };
  const FineLayer layers[] = {
      {"the solid's size", plate + " -maxh=0.04; tlo a; identify closesurfaces p q;", 0.05,
       inPlate},
      {"the global size", plate + "; tlo a; identify closesurfaces q p;", 0.05, inPlate,
       [] { meshingParameters.meshsize = 0.04; }},
      {"the coating's size",
       "solid p = plane(0,0,0.3;0,0,-1); solid q = plane(0,0,0.34;0,0,1);"
       "solid outline = orthobrick(0,0,0;0.6,0.4,1);"
       "solid base = outline and not p -maxh=0.15; solid coat = outline and p and q -maxh=0.02;"
       "tlo base; tlo coat; identify closesurfaces p q;",
       0.6 * 0.4 * 0.34, [](const Point3d& p) { return IsBetweenHeights(p, 0.3, 0.34); }},
      {"the curvature of a side",
       plateFaces + "solid a = p and q and cylinder(0,0,0.05;0,1,0.05;0.08)"
                    " and plane(0,0,0;0,-1,0) and plane(0,1,0;0,1,0); tlo a;"
                    "identify closesurfaces p q;",
       // A chord across: the trapezoid between the points at heights 0 and 0.1.
       0.1 * 2 * std::sqrt(0.08 * 0.08 - 0.05 * 0.05), inPlate},
      {"the segments per edge of a strip", Strip({1, 1, 0.5}), 0.3 * 0.02 + 0.7 * 0.5,
       IsInsideStrip, [] { meshingParameters.segmentsperedge = 2; }},
      {"the global size at a strip", Strip({0.1, 0.35, 0.05}), 0.1 * (0.3 * 0.02 + 0.05 * 0.05),
       IsInsideStrip, [] { meshingParameters.meshsize = 0.008; }},
  };
  for (const FineLayer& layer : layers) {
    SCOPED_TRACE(layer.name);
    meshingParameters.meshsize = 0.5;
    meshingParameters.segmentsperedge = 1;
    layer.setSizes();
    MeshValidly(layer.statements);
    EXPECT_NEAR(Volume(CurrentMesh()), layer.volume, 1e-9);
    const Array<Point3d>& points = CurrentMesh().points;
    EXPECT_TRUE(std::none_of(points.begin(), points.end(), layer.isInsideLayer));
  }
}

// The edges across are as long as the part is thick, and the part becomes one sheet of tall prisms.
TEST_F(Identifications, ALayerAsThickAsItsPartIsOnePrismThick) {
  MeshValidly(
      "solid p = plane(0,0,0;0,0,-1); solid q = plane(0,0,1;0,0,1);"
      "solid a = p and q and orthobrick(0,0,-1;3,2,2) and not cylinder(1,1,-1;1,1,2;0.4) -maxh=0.4;"
      "tlo a; identify closesurfaces p q;");
  EXPECT_EQ(Count(ElementType::Prism), CurrentMesh().volumeElements.Size());
  const Array<Point3d>& points = CurrentMesh().points;
  EXPECT_TRUE(std::none_of(points.begin(), points.end(),
                           [](const Point3d& p) { return IsBetweenHeights(p, 0, 1); }));
}

// The sides lean by 0.015 over the height, and the ends of the edges along the far face lie about
// as far apart: each end keeps the partner that its edge was copied from, not the nearest.
TEST_F(Identifications, ASlopingSideKeepsThePartnersOfItsCopiedEdges) {
  MeshValidly(
      "solid p = plane(0,0,0;0,0,-1); solid q = plane(0,0,0.05;0,0,1);"
      "solid a = p and q and plane(0,0,0;-1,0,-0.3) and plane(1,0,0;1,0,0.3)"
      " and plane(0,0,0;0,-1,0) and plane(0,0.5,0;0.2,1,0) -maxh=0.03;"
      "tlo a; identify closesurfaces p q;");
  EXPECT_EQ(Count(ElementType::Prism), CurrentMesh().volumeElements.Size());
  // The section at height z is 0.4 + 0.06 z.
  EXPECT_NEAR(Volume(CurrentMesh()), 0.05 * 0.4 + 0.03 * 0.05 * 0.05, 1e-9);
}

/// A block under a roof that slopes by so many degrees about the axis, with a skin of the thickness
/// on the roof.
std::string SlopingRoof(double degrees, char axis, double thickness, const char* skinFlags = "") {
  const double slope = degrees * std::numbers::pi / 180;
  const Vec3d normal = axis == 'y' ? Vec3d(-std::sin(slope), 0, std::cos(slope))
                                   : Vec3d(0, -std::sin(slope), std::cos(slope));
  const Point3d roof(0.5, 0.5, 1);
  std::ostringstream text;
  text << std::setprecision(15) << "solid box = orthobrick(0,0,-2;1,1,3);";
  for (const auto& [name, p] :
       {std::pair("roof", roof), std::pair("skin", roof + thickness * normal)}) {
    text << "solid " << name << " = plane(" << p.x << "," << p.y << "," << p.z << ";" << normal.x
         << "," << normal.y << "," << normal.z << ");";
  }
  text << "solid body = box and roof; solid coat = box and skin and not roof" << skinFlags << ";"
       << "tlo body; tlo coat; identify closesurfaces roof skin;";
  return text.str();
}

// Two sides of the skin stand upright and lean from its normal by the slope: each pair of points
// across runs up such a side, and the mesh of the roof is copied to the skin along them, also where
// its elements are smaller than the lean over the thickness.
TEST_F(Identifications, ALayerWhoseSidesLeanIsFilledWithSlantedPrisms) {
  const struct {
    double degrees;
    char axis;
    double thickness;
    const char* skinFlags;
  } roofs[] = {{15, 'y', 0.05, " -maxh=0.03"},
               {28, 'y', 0.05, ""},
               {40, 'x', 0.2, ""},
               {45, 'y', 0.05, " -maxh=0.03"},
               {60, 'x', 0.05, ""}};
  for (const auto& [degrees, axis, thickness, skinFlags] : roofs) {
    SCOPED_TRACE(testing::Message() << degrees << " degrees about " << axis << skinFlags);
    MeshValidly(SlopingRoof(degrees, axis, thickness, skinFlags));
    const double rise = thickness / std::cos(degrees * std::numbers::pi / 180);
    EXPECT_NEAR(Volume(CurrentMesh()), 3 + rise, 1e-9);
    EXPECT_NEAR(Volume(CurrentMesh(), 2), rise, 1e-9);
    EXPECT_TRUE(LayerIsPrisms());
  }
}

// The plane that cuts the rod and its coat along the axis meets them 30 degrees from their normal.
TEST_F(Identifications, ACoatCutAlongItsRodIsOneSheetOfPrisms) {
  MeshValidly(
      "solid inner = cylinder(0,0,0;0,0,1;1); solid outer = cylinder(0,0,0;0,0,1;1.05);"
      "solid cut = plane(0.5,0,0;-1,0,0) and plane(0,0,0;0,0,-1) and plane(0,0,2;0,0,1);"
      "solid rod = inner and cut; solid coat = outer and not inner and cut -maxh=0.1;"
      "tlo rod; tlo coat; identify closesurfaces inner outer;");
  EXPECT_TRUE(LayerIsPrisms());
}

// The slanted end meets the cylinders at up to 40 degrees from their normal, so the copy of each
// face is moved along the other cylinder, and must stay on it.
TEST_F(Identifications, ACopyMovedAlongACurvedLayerStaysOnItsSurface) {
  MeshValidly(
      "solid p = cylinder(0,0,0;0,0,1;1); solid q = cylinder(0,0,0;0,0,1;0.95);"
      "solid a = p and not q and plane(0,0,0;0,0,-1)"
      " and plane(0,0,1;0.6427876097,0,0.7660444431) -maxh=0.08;"
      "tlo a; identify closesurfaces p q;");
  EXPECT_EQ(Count(ElementType::Prism), CurrentMesh().volumeElements.Size());
  for (const Point3d& p : CurrentMesh().points) {
    const double radius = std::hypot(p.x, p.y);
    EXPECT_LT(std::min(std::abs(radius - 1), std::abs(radius - 0.95)), 1e-9) << p;
  }
}

// Both ends lean inwards by 65 degrees, and the mesh of the wide face is squeezed onto the narrow
// one; the skew changes evenly from one end to the other, and so must the copy.
TEST_F(Identifications, ALayerNarrowerOnOneFaceIsCopiedWithoutFolding) {
  const double lean = 65 * std::numbers::pi / 180;
  MeshValidly(Join("solid p = plane(0,0,0;0,0,-1); solid q = plane(0,0,0.05;0,0,1);",
                   "solid a = p and q and plane(0,0,0;", -std::cos(lean), ",0,", std::sin(lean),
                   ") and plane(0.3,0,0;", std::cos(lean), ",0,", std::sin(lean),
                   ") and plane(0,0,0;0,-1,0) and plane(0,1,0;0,1,0) -maxh=0.02;",
                   "tlo a; identify closesurfaces p q;"));
  EXPECT_EQ(Count(ElementType::Prism), CurrentMesh().volumeElements.Size());
  EXPECT_NEAR(Volume(CurrentMesh()), 0.05 * (0.3 - 0.05 * std::tan(lean)), 1e-7);
}

TEST_F(Identifications, ALayerWhoseSidesLeanAlmostAlongItIsRefusedByName) {
  ASSERT_EQ(Parse(SlopingRoof(75, 'y', 0.05)), ParseResult::Accepted);
  EXPECT_EQ(Generate(), MeshingOutcome::Failed);
  EXPECT_THAT(output.Text(), testing::HasSubstr("The side of the layer between roof and skin"));
  EXPECT_THAT(output.Text(), testing::HasSubstr("by more than 70 degrees"));
}

// The layer is cut in two across, so the edge where the halves meet has a twin that another edge
// has taken already; the points along the side beyond it are no twins that lean too far.
TEST_F(Identifications, ALayerCutAcrossIsPrismsOnBothSides) {
  for (const double h : {1.0, 0.5, 0.2}) {
    SCOPED_TRACE(h);
    meshingParameters.meshsize = h;
    MeshValidly(
        "solid roof = plane(0,0,1;0,0,1); solid top = plane(0,0,1.05;0,0,1);"
        "solid base = orthobrick(0,0,0;4,1,2) and roof;"
        "solid a = orthobrick(0,0,0;2,1,2) and top and not roof;"
        "solid b = orthobrick(2,0,0;4,1,2) and top and not roof;"
        "tlo base; tlo a; tlo b; identify closesurfaces roof top;");
    const Array<Element>& elements = CurrentMesh().volumeElements;
    EXPECT_TRUE(std::all_of(elements.begin(), elements.end(), [](const Element& element) {
      return (element.index != 1) == (element.type == ElementType::Prism);
    }));
  }
}

// Where a coat covers only part of the plate's top, the edges of the bare part have no twin, and
// the coat's edges along the same sides lie askew of them; yet every side of the coat is upright.
TEST_F(Identifications, ACoatOverPartOfAFaceIsOneSheetOfPrisms) {
  const std::string platePart =
      "solid bond = plane(0,0,1;0,0,1); solid top = plane(0,0,1.05;0,0,1);"
      "solid plate = orthobrick(0,0,0;2,2,2) and bond;";
  const std::string halfCoat = "solid coat = orthobrick(0,0,0;1,2,2) and top and not bond;";
  const struct {
    const char* name;
    std::string statements;
    double coatVolume;
    double volume;
  } coats[] = {
      {"half the top", halfCoat + "tlo plate; tlo coat;", 0.1, 4.1},
      {"two pieces with a gap between",
       "solid coat = orthobrick(0,0,0;2,2,2) and top and not bond"
       " and not orthobrick(0.75,-1,0;1.25,3,2); tlo plate; tlo coat;",
       0.15, 4.15},
      {"a thicker block beside",
       halfCoat + "solid block = orthobrick(1,0,1;2,2,1.3); tlo plate; tlo coat; tlo block;", 0.1,
       4.7},
  };
  for (const auto& [name, statements, coatVolume, volume] : coats) {
    for (const double h : {1.0, 0.3}) {
      SCOPED_TRACE(testing::Message() << name << ", size " << h);
      meshingParameters.meshsize = h;
      MeshValidly(platePart + statements + "identify closesurfaces bond top;");
      EXPECT_NEAR(Volume(CurrentMesh()), volume, 1e-9);
      EXPECT_NEAR(Volume(CurrentMesh(), 2), coatVolume, 1e-9);
      EXPECT_TRUE(LayerIsPrisms());
    }
  }
}

// Between two whole balls the layer has no side, and so no quadrilaterals for its prisms to grow
// from; alone or around a core, it must not be filled with tetrahedra instead.
TEST_F(Identifications, ALayerWithoutSidesIsRefusedByName) {
  meshingParameters.meshsize = 0.5;
  const std::string balls = "solid p = sphere(0,0,0;1); solid q = sphere(0,0,0;1.05);";
  for (const std::string& domains :
       {std::string("solid a = q and not p; tlo a;"),
        std::string("solid c = p; solid a = q and not p; tlo c; tlo a;")}) {
    SCOPED_TRACE(domains);
    const std::size_t before = output.Text().size();
    ASSERT_EQ(Parse(balls + domains + "identify closesurfaces p q;"), ParseResult::Accepted);
    EXPECT_EQ(Generate(), MeshingOutcome::Failed);
    EXPECT_THAT(output.Text().substr(before),
                testing::HasSubstr("The layer between p and q (identification 1) has no side"));
  }
  // Also when the volume step is a job of its own, after the surface; but a mesh put in place
  // since is judged by its own faces, not by those that the surface step paired.
  ASSERT_EQ(Generate(1, 4), MeshingOutcome::Done) << output.Text();
  EXPECT_EQ(Generate(5, 6), MeshingOutcome::Failed);
  CsgModel brick;
  MeshSlot brickSlot;
  ASSERT_EQ(ParseGeometry("algebraic3d\nsolid b = orthobrick(0,0,0;1,1,1); tlo b;", brick),
            ParseResult::Accepted);
  ASSERT_EQ(
      GenerateMeshCsg(brick, brickSlot, MeshingStep::AnalyseGeometry, MeshingStep::OptimizeSurface),
      MeshingOutcome::Done);
  static_cast<void>(slot.Replace(brickSlot.Get()));
  EXPECT_EQ(Generate(5, 6), MeshingOutcome::Done) << output.Text();
}

// The two faces of each layer are meshed each on its own, and the volume step would fill the layer
// with tetrahedra: between two pointed cones, whose points round the inner tip find no partners
// near them, and, at the finest sizes, under a plane layer tilted across a cube into one of its
// edges.
TEST_F(Identifications, ALayerWhoseFacesAreNotCopiedIsRefusedByName) {
  const struct {
    const char* name;
    std::string statements;
    bool finest;
  } layers[] = {
      {"pointed cones",
       "solid base = plane(0,0,0;0,0,-1); solid p = cone(0,0,0;1;0,0,1;0);"
       "solid q = cone(0,0,0;1.05;0,0,1.05;0); solid c = p and base;"
       "solid a = q and base and not p; tlo c; tlo a; identify closesurfaces p q;",
       false},
      {"tilted plane",
       "solid p = plane(1,0,1;1,0,1); solid q = plane(1.03535534,0,1.03535534;1,0,1);"
       "solid box = orthobrick(0,0,0;2,2,2); solid c = box and p; solid a = box and q and not p;"
       "tlo c; tlo a; identify closesurfaces p q;",
       true},
  };
  for (const auto& [name, statements, finest] : layers) {
    SCOPED_TRACE(name);
    if (finest) {
      meshingParameters.curvaturesafety = 5;
      meshingParameters.segmentsperedge = 3;
      meshingParameters.grading = 0.1;
    }
    const std::size_t before = output.Text().size();
    ASSERT_EQ(Parse(statements), ParseResult::Accepted);
    EXPECT_EQ(Generate(), MeshingOutcome::Failed);
    EXPECT_THAT(output.Text().substr(before),
                testing::HasSubstr("The layer between p and q (identification 1) is not one sheet "
                                   "of prisms: no prism stands on"));
  }
}

// Under the pocket the two surfaces do not face each other, and the side's quadrilaterals are made
// from points paired askew. A finer mesh gives only more of them.
TEST_F(Identifications, AnOpenFaceBesideALayerIsRefusedWithoutRetrying) {
  meshingParameters.grading = 0.1;
  meshingParameters.curvaturesafety = 5;
  meshingParameters.segmentsperedge = 3;
  ASSERT_EQ(Parse("solid p = plane(0,0,0;0,0,-1); solid q = plane(0,0,1;0,0,1);"
                  "solid a = p and q and orthobrick(0,0,-1;3,2,2)"
                  " and not orthobrick(1,-1,0.5;2,0.5,3) -maxh=0.3;"
                  "tlo a; identify closesurfaces p q;"),
            ParseResult::Accepted);
  EXPECT_EQ(Generate(), MeshingOutcome::Failed);
  EXPECT_THAT(output.Text(), testing::HasSubstr("beside its layer of quadrilaterals"));
  EXPECT_THAT(output.Text(), testing::Not(testing::HasSubstr("trying again")));
}

TEST_F(Identifications, CloseEdgesGetOneRowOfQuadrilaterals) {
  meshingParameters.meshsize = 0.25;
  for (const char* order : {"p q;", "q p;"}) {
    std::ostringstream trace;
    std::ostream* const file = std::exchange(debugOut, &trace);
    MeshValidly(
        Join("solid f = plane(0,0,0;0,-1,0); solid p = plane(0,0,0;0,0,-1);",
             "solid q = plane(0,0,0.1;0,0,1);",
             "solid a = f and p and (q or plane(0,0.3,0;0,-1,0)) and orthobrick(0,-1,-1;2,1,1);",
             "tlo a; identify closeedges f ", order));
    debugOut = file;
    EXPECT_GE(QuadCount(), 8);
    EXPECT_NEAR(Volume(CurrentMesh()), 1.46, 1e-9);
    EXPECT_THAT(trace.str(), testing::HasSubstr("Identify points(closeedges)"));
    EXPECT_THAT(trace.str(), testing::Not(testing::HasSubstr("periodic")));
  }
}

}  // namespace
}  // namespace kelmor
