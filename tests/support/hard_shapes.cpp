#include "tests/support/hard_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tests/support/random_geometry.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

/// Moves each point by up to a fraction of its shortest edge along each axis.
void Jitter(Mesh& mesh, double fraction, RandomGeometry& random) {
  Array<double> shortest;
  shortest.Assign(mesh.points.Size(), 1e10);
  for (const SurfaceElement& element : mesh.surfaceElements) {
    for (const IndexPair edge : element.Edges()) {
      const double length = Dist(mesh.points[edge.i1], mesh.points[edge.i2]);
      shortest[edge.i1] = std::min(shortest[edge.i1], length);
    }
  }
  for (const int i : mesh.points.Indices()) mesh.points[i] += fraction * shortest[i] * random.Vec();
}

/// Shears space along a wave. A shear can be undone, so the surface cannot come to cut itself.
void Bend(Mesh& mesh, RandomGeometry& random) {
  const Vec3d across = random.Vec().Normalized();
  const Vec3d along = random.Real(0, 0.25) * across.GetNormal();
  const double frequency = random.Real(1, 2);
  for (Point3d& p : mesh.points) p += std::sin(frequency * (across * Vec3d(p))) * along;
}

Mesh RandomBody(unsigned seed, RandomGeometry& random) {
  switch (seed % 6) {
    case 0:
      return BallSurface(random.Integer(2, 6));
    case 1:
      return GradedBallSurface(random.Integer(4, 7), random.Real(2, 10));
    case 2:
      return TorusSurface(random.Integer(5, 10));
    case 3:
      return LShapeSurface(random.Integer(1, 4));
    case 4:
      return HollowBoxSurface(random.Integer(1, 2));
    default:
      const std::array<int, 3> cells = {random.Integer(1, 7), random.Integer(1, 7), 4};
      return VoxelSurface(cells, 0.4 * Vec3d(cells[0], cells[1], cells[2]),
                          [](int, int, int) { return 1; });
  }
}

/// Takes a body of quadrilaterals whose lowest layer of cells has the height 1. Gives that layer
/// its thickness, identifies its points up to `layerEnd` in x, and cuts the other quadrilaterals.
Mesh WithIdentifiedLayer(Mesh mesh, double layerEnd, double thickness, double cellSize) {
  const auto inLayer = [&](int i) { return mesh.points[i].z <= 1 && mesh.points[i].x <= layerEnd; };
  for (const int i : mesh.surfaceElements.Indices()) {
    SurfaceElement quad = mesh.surfaceElements[i];
    const bool isUpright = mesh.points[quad.PNum(1)].z != mesh.points[quad.PNum(3)].z;
    if (isUpright && std::all_of(quad.Points().begin(), quad.Points().end(), inLayer)) continue;
    quad.np = 3;
    mesh.surfaceElements[i] = quad;
    quad.pnum = {quad.pnum[0], quad.pnum[2], quad.pnum[3]};
    mesh.AddSurfaceElement(quad);
  }
  for (const int i : mesh.points.Indices()) {
    const int above = mesh.points.Position(mesh.points[i] + Vec3d(0, 0, 1));
    if (above != 0 && inLayer(above)) mesh.AddIdentification(i, above, 1);
  }
  for (Point3d& p : mesh.points) {
    p = {p.x * cellSize, p.y * cellSize, p.z == 0 ? 0 : thickness + (p.z - 1) * cellSize};
  }
  return mesh;
}

}  // namespace

Mesh TwistedPrismSurface() {
  constexpr double twist = std::numbers::pi / 6;
  Mesh mesh;
  for (int i = 0; i < 6; i++) {
    const double angle = 2 * std::numbers::pi / 3 * i + (i < 3 ? 0 : twist);
    mesh.AddPoint({std::cos(angle), std::sin(angle), i < 3 ? 0 : 1.5});
  }
  const int face = mesh.AddFaceDescriptor({1, 1, 0, 0});
  for (SurfaceElement triangle : {SurfaceElement(1, 3, 2),
                                  {4, 5, 6},
                                  {1, 2, 5},
                                  {1, 5, 4},
                                  {2, 3, 6},
                                  {2, 6, 5},
                                  {3, 1, 4},
                                  {3, 4, 6}}) {
    triangle.index = face;
    mesh.AddSurfaceElement(triangle);
  }
  return mesh;
}

Mesh TwistedTubeSurface(int sides, int layers, double turnDegrees, double layerHeight,
                        double holeRadius) {
  const double turn = turnDegrees * std::numbers::pi / 180;
  const bool hasHole = holeRadius > 0;
  Mesh mesh;
  // Ring k of the outer wall holds the points k * sides + 1 ... (k + 1) * sides; those of the inner
  // wall, or else the centres of the ends, follow.
  const auto ring = [&](int wall, int k, int i) {
    return (wall * (layers + 1) + k) * sides + i % sides + 1;
  };
  for (const double radius : {1.0, holeRadius}) {
    if (radius <= 0) continue;
    for (int k = 0; k <= layers; k++) {
      for (int i = 0; i < sides; i++) {
        const double angle = 2 * std::numbers::pi / sides * i + k * turn;
        mesh.AddPoint({radius * std::cos(angle), radius * std::sin(angle), k * layerHeight});
      }
    }
  }
  const int face = mesh.AddFaceDescriptor({1, 1, 0, 0});
  const auto add = [&](int a, int b, int c) {
    SurfaceElement triangle(a, b, c);
    triangle.index = face;
    mesh.AddSurfaceElement(triangle);
  };
  if (hasHole) {
    for (int i = 0; i < sides; i++) {
      add(ring(0, 0, i), ring(1, 0, i + 1), ring(0, 0, i + 1));
      add(ring(0, 0, i), ring(1, 0, i), ring(1, 0, i + 1));
      add(ring(0, layers, i), ring(0, layers, i + 1), ring(1, layers, i + 1));
      add(ring(0, layers, i), ring(1, layers, i + 1), ring(1, layers, i));
    }
  } else {
    const int bottom = mesh.AddPoint({0, 0, 0});
    const int top = mesh.AddPoint({0, 0, layers * layerHeight});
    for (int i = 0; i < sides; i++) {
      add(bottom, ring(0, 0, i + 1), ring(0, 0, i));
      add(top, ring(0, layers, i), ring(0, layers, i + 1));
    }
  }
  // The diagonal that spans the wider angle runs closer to the axis. Without a hole it cuts each
  // side of the tube, which then folds inwards. With one both walls take the other diagonal, which
  // keeps near their circles: the inner wall folds into the body, the outer one out of it.
  for (int k = 0; k < layers; k++) {
    for (int i = 0; i < sides; i++) {
      if (hasHole) {
        add(ring(0, k, i), ring(0, k, i + 1), ring(0, k + 1, i));
        add(ring(0, k, i + 1), ring(0, k + 1, i + 1), ring(0, k + 1, i));
        add(ring(1, k, i), ring(1, k + 1, i), ring(1, k, i + 1));
        add(ring(1, k, i + 1), ring(1, k + 1, i), ring(1, k + 1, i + 1));
      } else {
        add(ring(0, k, i), ring(0, k, i + 1), ring(0, k + 1, i + 1));
        add(ring(0, k, i), ring(0, k + 1, i + 1), ring(0, k + 1, i));
      }
    }
  }
  return mesh;
}

// A scaling of the stereographic plane, which keeps angles.
Mesh GradedBallSurface(int n, double ratio) {
  const double shift = (ratio - 1) / (ratio + 1);
  const double narrowing = std::sqrt(1 - shift * shift);
  Mesh mesh = BallSurface(n);
  for (Point3d& p : mesh.points) {
    p = Point3d(Vec3d(narrowing * p.x, narrowing * p.y, p.z + shift) / (1 + shift * p.z));
  }
  return mesh;
}

Mesh RandomSurface(unsigned seed) {
  RandomGeometry random(seed);
  Mesh mesh = RandomBody(seed, random);
  Jitter(mesh, random.Real(0, 0.2), random);
  for (int i = 0; i < 3; i++) Bend(mesh, random);

  const double scale = std::pow(10, random.Real(-2, 2));
  const Vec3d ex = random.Vec().Normalized();
  const Vec3d ey = ex.GetNormal();
  const Point3d origin = random.Point(-3 * scale, 3 * scale);
  for (Point3d& p : mesh.points) p = origin + scale * (p.x * ex + p.y * ey + p.z * Cross(ex, ey));
  return mesh;
}

Mesh SheetSurface(int n, double thickness) {
  const auto everywhere = [](int, int, int) { return 1; };
  return WithIdentifiedLayer(VoxelSurface({n, n, 1}, Vec3d(n, n, 1), everywhere, Cells::Quads), n,
                             thickness, 1.0 / n);
}

Mesh SheetWithWallSurface(int n, double thickness) {
  const auto sheetOrWall = [n](int i, int /*j*/, int k) { return k == 0 || i >= n - 2 ? 1 : 0; };
  return WithIdentifiedLayer(VoxelSurface({n, n, 3}, Vec3d(n, n, 3), sheetOrWall, Cells::Quads),
                             n - 2, thickness, 1.0 / n);
}

}  // namespace kelmor
