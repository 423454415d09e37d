#include <functional>
#include <string>

#include "refinement/z_refinement.h"
#include "tests/refinement/refinement_fixture.h"

namespace kelmor {
namespace {

using FailedRefinement = RefinementTest;

/// The unit cube, its cells cut into tetrahedra, mirrored so that every element is inverted.
Mesh InvertedBox(int n) {
  Mesh mesh = BoxVolumeMesh(n);
  for (Point3d& p : mesh.points) p.x = -p.x;
  return mesh;
}

/// The unit cube made second order with its side z = 0 pressed in beyond the opposite side.
Mesh HopelesslyCurvedBox() {
  Mesh mesh = BoxVolumeMesh(1);
  Dent(1.3).MakeSecondOrder(mesh);
  return mesh;
}

// Each of these finds only at its end that an element stays invalid, and by then has changed them
// all.
TEST_F(FailedRefinement, LeavesTheMeshAsItWas) {
  const ZRefinementGeometry flat{{}, [](int, Point3d&) {}};
  const struct {
    const char* name;
    Mesh mesh;
    std::function<bool(Mesh&)> refine;
  } cases[] = {
      {"second order, inverted", InvertedBox(1),
       [&](Mesh& mesh) { return straight.MakeValidSecondOrder(mesh); }},
      {"second order, inverted, finer", InvertedBox(2),
       [&](Mesh& mesh) { return straight.MakeValidSecondOrder(mesh); }},
      {"validation", HopelesslyCurvedBox(),
       [](Mesh& mesh) { return Refinement::ValidateSecondOrder(mesh); }},
      {"uniform, inverted", InvertedBox(1), [&](Mesh& mesh) { return straight.Refine(mesh); }},
      {"bisection, inverted", InvertedBox(1),
       [&](Mesh& mesh) {
         return straight.Bisect(mesh, {"", directory.Write("all.txt", "111111"), ""});
       }},
      {"layers at edges that one element cannot both follow", TetInEveryNumbering()[0],
       [&](Mesh& mesh) {
         for (Segment& segment : mesh.segments) segment.flags.anisotropic = true;
         return ZRefinement(mesh, flat, {1});
       }},
  };
  for (const auto& [name, original, refine] : cases) {
    SCOPED_TRACE(name);
    Mesh mesh = original;
    ASSERT_TRUE(mesh.Save("before.vol"));
    const int stamp = mesh.timeStamp;
    EXPECT_FALSE(refine(mesh));
    ASSERT_TRUE(mesh.Save("after.vol"));
    EXPECT_EQ(directory.Read("after.vol"), directory.Read("before.vol"));
    EXPECT_EQ(mesh.timeStamp, stamp);
    EXPECT_EQ(mesh.points.Size(), original.points.Size());
  }
}

}  // namespace
}  // namespace kelmor
