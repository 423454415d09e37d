#include <benchmark/benchmark.h>

#include "foundation/messages/messages.h"
#include "mesh/mesh.h"
#include "mesh/tet_badness.h"
#include "mesh/validity.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

/// Runs `operation` on a cube of about 250,000 tetrahedra, which count as the items.
template <typename Operation>
void OnLargeMesh(benchmark::State& state, Operation operation) {
  messageLevel = 0;
  const ScratchDirectory directory;
  Mesh mesh = BoxVolumeMesh(35);
  mesh.FindOpenElements();
  for (auto _ : state) operation(mesh);
  state.SetItemsProcessed(state.iterations() * mesh.volumeElements.Size());
}

void TestEveryTet(Mesh& mesh) {
  for (Element& element : mesh.volumeElements) benchmark::DoNotOptimize(mesh.IsLegalTet(element));
}

void SumBadness(const Mesh& mesh) {
  for (const Element& tet : mesh.volumeElements) {
    const auto p = [&](int k) -> const Point3d& { return mesh.points[tet.PNum(k)]; };
    Vec3d grad;
    benchmark::DoNotOptimize(CalcTetBadnessGrad(p(1), p(2), p(3), p(4), 0, 1, grad));
  }
}

void GradeSizes(Mesh& mesh) {
  mesh.meshSizeTree.reset();
  mesh.CalcLocalH();
}

BENCHMARK_CAPTURE(OnLargeMesh, FindOpenElements, [](Mesh& mesh) { mesh.FindOpenElements(); });
BENCHMARK_CAPTURE(OnLargeMesh, Compress, [](Mesh& mesh) { mesh.Compress(); });
BENCHMARK_CAPTURE(OnLargeMesh, IsLegalTet, TestEveryTet);
BENCHMARK_CAPTURE(OnLargeMesh, CalcTetBadnessGrad, SumBadness);
BENCHMARK_CAPTURE(OnLargeMesh, CalcLocalH, GradeSizes);
BENCHMARK_CAPTURE(OnLargeMesh, CheckOverlappingBoundary,
                  [](Mesh& mesh) { mesh.CheckOverlappingBoundary(); });
BENCHMARK_CAPTURE(OnLargeMesh, VerifyMesh,
                  [](Mesh& mesh) { benchmark::DoNotOptimize(VerifyMesh(mesh)); });
BENCHMARK_CAPTURE(OnLargeMesh, Save,
                  [](Mesh& mesh) { benchmark::DoNotOptimize(mesh.Save("large.vol")); });

/// A ball of 8 n^2 triangles round a cavity half its size, whose triangles count as the items: the
/// search of a surface read from a file for places where it passes through itself.
void FindSurfaceCrossing(benchmark::State& state) {
  messageLevel = 0;
  const int n = static_cast<int>(state.range(0));
  Mesh mesh = BallSurface(n);
  const Mesh cavity = BallSurface(n / 2, 0.5);
  const int offset = mesh.points.Size();
  for (const Point3d& p : cavity.points) mesh.AddPoint(p);
  for (SurfaceElement element : cavity.surfaceElements) {
    for (int& point : element.Points()) point += offset;
    element.Invert();
    mesh.AddSurfaceElement(element);
  }
  for (auto _ : state) benchmark::DoNotOptimize(mesh.FindSurfaceCrossing());
  state.SetItemsProcessed(state.iterations() * mesh.surfaceElements.Size());
}
BENCHMARK(FindSurfaceCrossing)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

/// A block of n^3 cells with a small ball in each, as a body of its own, whose triangles count as
/// the items: every corner of a ball is looked for inside the block.
void FindCrossingAmongManyBodies(benchmark::State& state) {
  messageLevel = 0;
  const int n = static_cast<int>(state.range(0));
  Mesh mesh = BoxSurface(1, {double(n), double(n), double(n)});
  const Mesh ball = BallSurface(4, 0.3);
  const int face = mesh.AddFaceDescriptor({2, 2, 1, 0});
  for (int cell = 0; cell < n * n * n; ++cell) {
    const Vec3d centre(cell % n + 0.5, cell / n % n + 0.5, cell / (n * n) + 0.5);
    const int offset = mesh.points.Size();
    for (const Point3d& p : ball.points) mesh.AddPoint(p + centre);
    for (SurfaceElement element : ball.surfaceElements) {
      for (int& point : element.Points()) point += offset;
      element.index = face;
      mesh.AddSurfaceElement(element);
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(mesh.FindSurfaceCrossing());
  state.SetItemsProcessed(state.iterations() * mesh.surfaceElements.Size());
}
BENCHMARK(FindCrossingAmongManyBodies)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmor
