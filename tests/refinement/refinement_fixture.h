#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "refinement/refinement.h"
#include "tests/support/captured_output.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/shapes.h"

namespace kelmor {

class RefinementTest : public testing::Test {
protected:
  ScratchDirectory directory;
  CapturedOutput output;
  Refinement straight;
};

inline constexpr int testMaterial = 1;

/// The unit tetrahedron with its surface and segments, in each of the twelve local numberings that
/// keep its orientation; the surface elements start at varying corners too.
inline std::vector<Mesh> TetInEveryNumbering() {
  std::vector<Mesh> meshes;
  std::array nodes{1, 2, 3, 4};
  do {
    Mesh mesh = TetSurface();
    Element tet(nodes[0], nodes[1], nodes[2], nodes[3]);
    tet.index = testMaterial;
    if (tet.CalcVolume(mesh.points) < 0) continue;
    mesh.AddVolumeElement(tet);
    for (SurfaceElement& trig : mesh.surfaceElements) {
      std::rotate(trig.pnum.begin(), trig.pnum.begin() + meshes.size() % 3, trig.pnum.begin() + 3);
    }
    meshes.push_back(mesh);
  } while (std::next_permutation(nodes.begin(), nodes.end()));
  return meshes;
}

inline int CountOf(const Mesh& mesh, ElementType type) {
  return std::count_if(mesh.volumeElements.begin(), mesh.volumeElements.end(),
                       [&](const Element& element) { return element.type == type; });
}

/// Identifies each point of the side z = 0 of a box with the one `height` above it.
inline void IdentifyAlongZ(Mesh& mesh, double height) {
  for (const int a : mesh.points.Indices()) {
    for (const int b : mesh.points.Indices()) {
      const bool above = Dist(mesh.points[a] + Vec3d(0, 0, height), mesh.points[b]) < 1e-12;
      if (mesh.points[a].z == 0 && above) mesh.AddIdentification(a, b, 1);
    }
  }
}

/// Presses a dent into the side z = 0 of the unit cube: the new points within it move inwards.
class Dent : public Refinement {
public:
  explicit Dent(double dentDepth) : depth(dentDepth) {}

  SurfacePoint SurfaceMidpoint(const Point3d& p1, const Point3d& p2, int /*surfnr*/, int /*gi1*/,
                               int /*gi2*/) const override {
    Point3d p = Center(p1, p2);
    if (p.z == 0) p.z = 16 * depth * p.x * (1 - p.x) * p.y * (1 - p.y);
    return {p, 1};
  }

private:
  double depth;
};

}  // namespace kelmor
