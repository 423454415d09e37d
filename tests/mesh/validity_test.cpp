/*
 * Confronts VerifyMesh with the independent matchers of the tests on sound meshes and on copies
 * with one deliberate damage. Each test builds a sound mesh from a ready shape, lists damages, and
 * hands both to ExpectSoundButNotDamaged, which runs both checks on every copy and looks for the
 * complaint in the captured output. The final test checks the surface shapes themselves by their
 * volumes and by damaging them.
 */
#include "mesh/validity.h"

#include <gmock/gmock.h>

#include <functional>
#include <numbers>
#include <utility>

#include "tests/support/captured_output.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/shapes.h"

// The program's own check and the tests' validator are written independently, and must agree.

namespace kelmor {
namespace {

using testing::HasSubstr;
using testing::Not;

// One way to spoil a mesh. The name appears in the trace of a failure, and the complaint is a
// piece of text that the checks must print.
struct Damage {
  const char* name;
  std::function<void(Mesh&)> apply;
  const char* complaint;
};

/// Both checks pass the sound mesh, and refuse each damaged copy of it with the damage's complaint.
template <typename Validator, std::size_t count>
void ExpectSoundButNotDamaged(const Mesh& sound, const Damage (&damages)[count],
                              const Validator& isValid) {
  EXPECT_THAT(sound, isValid);
  EXPECT_TRUE(VerifyMesh(sound));
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    // Each damage gets a fresh copy, so its complaint cannot stem from an earlier one.
    Mesh mesh = sound;
    damage.apply(mesh);
    // Capturing starts anew for each damage, so text from another round cannot satisfy the search
    // below.
    const CapturedOutput output;
    EXPECT_THAT(mesh, Not(isValid));
    EXPECT_FALSE(VerifyMesh(mesh));
    EXPECT_THAT(output.Text(), HasSubstr(damage.complaint));
  }
}

// Turns an element inside out without moving its points, which makes its volume negative.
void Mirror(Element& element) {
  if (element.np == 6) {
    // Swapping the two triangles of a prism reverses it.
    std::swap_ranges(element.pnum.begin(), element.pnum.begin() + 3, element.pnum.begin() + 3);
  } else {
    std::swap(element.PNum(2), element.PNum(4));
  }
  if (element.np == 10) {
    // Swapping corners 2 and 4 exchanges the edges 1-2 and 1-4, and also 2-3 and 3-4, so their
    // middle points 5 and 7, and 8 and 10, must follow. The middles of 1-3 and 2-4 stay in place.
    std::swap(element.PNum(5), element.PNum(7));
    std::swap(element.PNum(8), element.PNum(10));
  }
}

TEST(Validity, AcceptsEveryKindOfVolumeElementAndRejectsEveryDamage) {
  // A coordinate that is not a number makes every comparison with the resulting volume false, so
  // the check must not take a failed comparison for a pass. The surface triangle that is flipped
  // runs the same way as the element behind it, hence the complaint about double use.
  const Damage damages[] = {
      {"flipped", [](Mesh& m) { Mirror(m.volumeElements[5]); }, "element 5 at ["},
      {"missing", [](Mesh& m) { m.volumeElements[5].Delete(); }, "is open"},
      {"doubled", [](Mesh& m) { m.AddVolumeElement(m.volumeElements[5]); }, "used twice"},
      {"in another domain", [](Mesh& m) { m.volumeElements[5].index = 2; }, "is open"},
      {"surface missing", [](Mesh& m) { m.surfaceElements[3].Delete(); }, "is open"},
      {"surface flipped", [](Mesh& m) { m.surfaceElements[3].Reverse(); }, "used twice"},
      {"second domain empty", [](Mesh& m) { m.faceDescriptors[1].domout = 2; }, "in domain 2"},
      {"no elements", [](Mesh& m) { m.volumeElements.Clear(); }, "no elements"},
      {"wild point", [](Mesh& m) { m.volumeElements[5].PNum(2) = 9999; }, "does not exist"},
      {"not a number", [](Mesh& m) { m.points[1].x = std::nan(""); }, "has volume"},
  };
  for (const ElementType type :
       {ElementType::Tet, ElementType::Pyramid, ElementType::Prism, ElementType::Tet10}) {
    const Mesh sound = BoxVolumeMesh(2, type);
    // The number of points tells in a failure which element type was in use.
    SCOPED_TRACE(sound.volumeElements[1].np);
    EXPECT_NEAR(Volume(sound), 1, 1e-12);
    ExpectSoundButNotDamaged(sound, damages, IsValidVolumeMesh());
  }
}

TEST(Validity, AcceptsPlanarMeshesAndRejectsEveryDamage) {
  const Damage damages[] = {
      {"flipped", [](Mesh& m) { m.surfaceElements[5].Reverse(); }, "has area"},
      {"missing", [](Mesh& m) { m.surfaceElements[5].Delete(); }, "is open"},
      {"doubled", [](Mesh& m) { m.AddSurfaceElement(m.surfaceElements[5]); }, "used twice"},
      {"in another domain",
       [](Mesh& m) {
         m.surfaceElements[5].index = m.AddFaceDescriptor({2, 0, 0, 0});
       },
       "is open"},
      {"segment missing", [](Mesh& m) { m.segments[2].Delete(); }, "is open"},
      {"region not meshed",
       [](Mesh& m) {
         // The added segment gets a new end point outside the square, so no element lies along it.
         m.AddSegment(m.segments[1]);
         m.segments.Last().p2 = m.AddPoint({-1, 0, 0});
       },
       "bounds no element"},
  };
  for (const Cells cells : {Cells::Triangles, Cells::Quads}) {
    const Mesh sound = SquareMesh(3, cells);
    EXPECT_NEAR(Area(sound), 1, 1e-12);
    ExpectSoundButNotDamaged(sound, damages, IsValidPlanarMesh());
  }
}

TEST(Validity, APrismWithACollapsedEdgeMatchesTriangles) {
  Mesh mesh = TetSurface();
  const int a = mesh.points.Position({0, 0, 0});
  const int b = mesh.points.Position({0, 1, 0});
  const int c = mesh.points.Position({1, 0, 0});
  Element prism(6);
  // The upper triangle shares b and c with the lower one, so the prism shrinks to a tetrahedron.
  // One quadrilateral vanishes and the other two become triangles, which must match those of the
  // surface.
  prism.pnum = {a, b, c, mesh.points.Position({0, 0, 1}), b, c};
  prism.index = 1;
  mesh.AddVolumeElement(prism);
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  EXPECT_TRUE(VerifyMesh(mesh));
}

TEST(Shapes, AreClosedRoundTheirVolumes) {
  constexpr double pi = std::numbers::pi;
  // The torus has the volume 2 * pi^2 * 1 * 0.4^2. Ball and torus are made of flat triangles, so
  // they get a tolerance of 0.05 where the flat-sided shapes get 1e-12.
  const struct {
    Mesh mesh;
    double volume;
    double tolerance;
  } cases[] = {
      {BoxSurface(2, {1, 2, 3}), 6, 1e-12}, {BoxSurface(2, {1, 1, 1}, Cells::Quads), 1, 1e-12},
      {LShapeSurface(2), 3, 1e-12},         {HollowBoxSurface(1), 26, 1e-12},
      {TwoBoxesSurface(2), 2, 1e-12},       {TetSurface(), 1.0 / 6, 1e-12},
      {BallSurface(12), 4 * pi / 3, 0.05},  {TorusSurface(24), 2 * pi * pi * 0.16, 0.05},
  };
  for (const auto& [sound, volume, tolerance] : cases) {
    SCOPED_TRACE(volume);
    EXPECT_THAT(sound, IsClosedSurfaceMesh());
    EXPECT_NEAR(EnclosedVolume(sound), volume, tolerance);

    Mesh flipped = sound;
    flipped.surfaceElements[2].Reverse();
    EXPECT_THAT(flipped, Not(IsClosedSurfaceMesh()));
    Mesh holed = sound;
    holed.surfaceElements[2].Delete();
    EXPECT_THAT(holed, Not(IsClosedSurfaceMesh()));
    Mesh insideOut = sound;
    // With every element reversed the surface still closes and its neighbours still agree, so just
    // the sign of the volume gives it away.
    for (SurfaceElement& element : insideOut.surfaceElements) element.Reverse();
    EXPECT_THAT(insideOut, Not(IsClosedSurfaceMesh()));
  }
  // Restricted to domain 2, the volume is that of one box.
  EXPECT_NEAR(EnclosedVolume(TwoBoxesSurface(1), 2), 1, 1e-12);
  EXPECT_NEAR(MinDihedralAngle(BoxVolumeMesh(1)), 45, 1e-9);
  // Each side of the box is a square cut along its diagonal, so the smallest angle is 45 degrees.
  EXPECT_NEAR(MinSurfaceAngle(BoxSurface(1)), 45, 1e-9);
}

}  // namespace
}  // namespace kelmor
