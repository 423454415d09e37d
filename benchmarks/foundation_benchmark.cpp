/*
 * Times three building blocks on their own: a box search tree under queries and replacements, a
 * point grid that merges near points, and a short BFGS minimisation. The tree benchmarks prepare
 * their boxes and tree before the timed loop, while the grid and the minimiser start afresh in
 * each iteration.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "foundation/minimize/bfgs.h"
#include "foundation/search/point_grid.h"
#include "foundation/search/search_tree.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

constexpr Box3d unitCube(0, 1, 0, 1, 0, 1);

/// Boxes that overlap about as much as those of the elements of a mesh.
Array<Box3d> OverlappingBoxes(int count) {
  RandomGeometry random;
  // For 1000 boxes the size is 0.2: corners lie between 0 and 0.8 and sides between 0.1 and 0.2,
  // which keeps the boxes within the unit cube.
  const double size = 2 / std::cbrt(count);
  Array<Box3d> boxes(count);
  for (Box3d& box : boxes) {
    const Point3d corner = random.Point(0, 1 - size);
    box = {corner, corner + random.Vec(0.5 * size, size)};
  }
  return boxes;
}

BoxSearchTree TreeOf(const Array<Box3d>& boxes) {
  BoxSearchTree tree(unitCube);
  for (const int i : boxes.Indices()) tree.Insert(boxes[i], i);
  return tree;
}

void BoxTreeQuery(benchmark::State& state) {
  const Array<Box3d> boxes = OverlappingBoxes(static_cast<int>(state.range(0)));
  const BoxSearchTree tree = TreeOf(boxes);
  Array<int> found;
  int i = 0;
  for (auto _ : state) {
    // Cycles through the indices from 1: after the last box, the remainder is 0 and i becomes 1
    // again.
    i = i % boxes.Size() + 1;
    tree.GetIntersecting(boxes[i], found);
  }
}
BENCHMARK(BoxTreeQuery)->Arg(1000)->Arg(200000);

void BoxTreeReplace(benchmark::State& state) {
  const Array<Box3d> boxes = OverlappingBoxes(static_cast<int>(state.range(0)));
  BoxSearchTree tree = TreeOf(boxes);
  int i = 0;
  for (auto _ : state) {
    i = i % boxes.Size() + 1;
    // Putting the same box back under the same number keeps the tree's contents constant however
    // many iterations run.
    tree.Remove(i);
    tree.Insert(boxes[i], i);
  }
}
BENCHMARK(BoxTreeReplace)->Arg(1000)->Arg(200000);

void PointGridMerge(benchmark::State& state) {
  constexpr int count = 100000;
  for (auto _ : state) {
    RandomGeometry random;
    PointGrid grid(1e-4);
    for (int i = 1; i <= count; ++i) {
      const Point3d p = random.Point();
      // A result of 0 means that no point was found, which is why the numbering starts at 1.
      if (grid.FindFirst(p, 1e-6) == 0) grid.Insert(p, i);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(PointGridMerge);

/// So cheap to evaluate that the minimiser's own work is what gets measured.
class QuarticBowl : public MinFunction {
public:
  // Each term is i(x^2 + x^4), with the derivative i(2x + 4x^3). At x = (1, -2, 0.5) the value is
  // 43.9375 and the gradient (6, -72, 4.5); the minimum is 1, at the origin.
  double FuncGrad(const Vector& x, Vector& g) const override {
    double value = 1;
    for (int i = 1; i <= x.Length(); ++i) {
      value += i * x[i] * x[i] * (1 + x[i] * x[i]);
      g[i] = i * x[i] * (2 + 4 * x[i] * x[i]);
    }
    return value;
  }
  bool DerivComesFromGradient() const override { return true; }
};

void BfgsFiveIterations(benchmark::State& state) {
  for (auto _ : state) {
    Vector x{1, -2, 0.5};
    benchmark::DoNotOptimize(BfgsMinimize(x, QuarticBowl(), {.iterationLimit = 5}));
  }
}
BENCHMARK(BfgsFiveIterations);

}  // namespace
}  // namespace kelmor
