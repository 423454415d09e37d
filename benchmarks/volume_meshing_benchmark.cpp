#include <benchmark/benchmark.h>

#include "benchmarks/common.h"
#include "geometry/csg/generate_mesh_csg.h"
#include "geometry/csg/language/geometry_parser.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/mesh_slot.h"
#include "mesh/meshing_parameters.h"
#include "meshing/optimize/optimize_volume.h"
#include "meshing/optimize/volume_optimizer.h"
#include "meshing/volume/inner_point.h"
#include "meshing/volume/mesh_volume.h"
#include "meshing/volume/meshing3.h"
#include "tests/support/captured_output.h"
#include "tests/support/hard_shapes.h"
#include "tests/support/random_geometry.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/shapes.h"

// The stages of volume meshing, apart and together. The argument is the fineness of a ball's
// surface; the larger one ends with about 300,000 tetrahedra.

namespace kelmor {
namespace {

void Delaunay(Mesh& mesh) {
  mesh.FindOpenElements(1);
  TerminalPlotStatistics3d statistics;
  Meshing3 mesher(statistics);
  for (const int i : mesh.points.Indices()) mesher.AddPoint(mesh.points[i], i);
  for (const SurfaceElement& face : mesh.openElements) mesher.AddBoundaryElement(face);
  mesher.Delaunay(mesh, WindowDefaults());
}

void Fill(Mesh& mesh, bool delaunay) {
  MeshingParameters parameters = WindowDefaults();
  parameters.delaunay = delaunay;
  if (MeshVolume(parameters, mesh) != VolumeResult::Done) mesh.DeleteVolumeElements();
}

void Nothing(Mesh& /*mesh*/) {}
void FillWithDelaunay(Mesh& mesh) { Fill(mesh, true); }
void FillByFrontAlone(Mesh& mesh) { Fill(mesh, false); }

void Optimise(Mesh& mesh) {
  RemoveIllegalElements(mesh);
  OptimizeVolume(WindowDefaults(), mesh);
}

void FillAndOptimise(Mesh& mesh) {
  FillWithDelaunay(mesh);
  Optimise(mesh);
}

template <char letter>
void Pass(Mesh& mesh) {
  VolumeOptimizer(mesh).RunPass(letter, VolumeGoal::Quality);
}

void Volume(benchmark::State& state, void (*prepare)(Mesh&), void (*stage)(Mesh&)) {
  const ScratchDirectory directory;
  const CapturedOutput quiet;
  messageLevel = 0;
  showDots = false;

  Mesh start = BallSurface(static_cast<int>(state.range(0)));
  start.CalcLocalH();
  prepare(start);
  start.BuildSurfaceTables();
  int tets = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Mesh mesh = start;
    state.ResumeTiming();
    stage(mesh);
    tets = mesh.volumeElements.Size();
  }
  if (tets == 0) state.SkipWithError("the ball was not filled");
  CountTets(state, tets);
}

void Sizes(benchmark::internal::Benchmark* run) {
  run->Arg(20)->Arg(62)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(Volume, Delaunay, Nothing, Delaunay)->Apply(Sizes);
BENCHMARK_CAPTURE(Volume, FrontAfterDelaunay, Delaunay, FillByFrontAlone)->Apply(Sizes);
BENCHMARK_CAPTURE(Volume, FrontAlone, Nothing, FillByFrontAlone)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Volume, Smooth, FillWithDelaunay, Pass<'m'>)->Apply(Sizes);
BENCHMARK_CAPTURE(Volume, Combine, FillWithDelaunay, Pass<'c'>)->Apply(Sizes);
BENCHMARK_CAPTURE(Volume, Split, FillWithDelaunay, Pass<'d'>)->Apply(Sizes);
BENCHMARK_CAPTURE(Volume, SwapEdges, FillWithDelaunay, Pass<'s'>)->Apply(Sizes);
BENCHMARK_CAPTURE(Volume, SwapFaces, FillWithDelaunay, Pass<'t'>)->Apply(Sizes);
BENCHMARK_CAPTURE(Volume, Optimise, FillWithDelaunay, Optimise)->Apply(Sizes);
BENCHMARK_CAPTURE(Volume, Whole, Nothing, FillAndOptimise)->Apply(Sizes);

/// A unit cube with a thin bore along its axis, whose faces are sixty times smaller than those of
/// the cube: the front's large faces then have thousands of small ones nearby. The argument says
/// whether Delaunay meshing fills most of it first.
void GradedBody(benchmark::State& state) {
  const ScratchDirectory directory;
  const CapturedOutput quiet;
  messageLevel = 0;
  showDots = false;
  meshingParameters = WindowDefaults();
  CsgModel model;
  if (ParseGeometry("algebraic3d solid cube = orthobrick(0, 0, 0; 1, 1, 1) -maxh=0.3;"
                    "solid bore = cylinder(0.5, 0.5, 0; 0.5, 0.5, 1; 0.02) -maxh=0.005;"
                    "solid body = cube and not bore; tlo body;",
                    model) != ParseResult::Accepted) {
    return state.SkipWithError("bad geometry");
  }
  MeshSlot slot;
  if (GenerateMeshCsg(model, slot, MeshingStep::AnalyseGeometry, MeshingStep::OptimizeSurface) !=
      MeshingOutcome::Done) {
    return state.SkipWithError("the surface was not meshed");
  }

  meshingParameters.delaunay = state.range(0) != 0;
  int tets = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Mesh mesh = *slot.Get();
    state.ResumeTiming();
    if (MeshVolume(meshingParameters, mesh) != VolumeResult::Done) {
      return state.SkipWithError("the body was not filled");
    }
    tets = mesh.volumeElements.Size();
  }
  CountTets(state, tets);
}
BENCHMARK(GradedBody)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The deepest point of a lumpy star of 128 faces, as the smoothing seeks it for a point that it
// cannot otherwise save: every four faces tried (0), or a subset that gives the same point (1).
void InnerPointOfAStar(benchmark::State& state) {
  RandomGeometry random(3);
  Mesh ball = BallSurface(4);
  for (Point3d& p : ball.points) p = Point3d((1 + random.Real(-0.2, 0.2)) * Vec3d(p));
  Array<SurfaceElement> faces;
  for (const SurfaceElement& face : ball.surfaceElements) faces.Append(face);
  const int searchedWhole = state.range(0) == 0 ? faces.Size() : 40;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComputeInnerPoint(ball.points, faces, searchedWhole));
  }
}
BENCHMARK(InnerPointOfAStar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// A tube of turned layers: sides, layers, layer height in thousandths, turn in degrees, and
/// whether Delaunay meshing goes first. The counter "filled" says whether it was filled.
void TurnedTube(benchmark::State& state) {
  const ScratchDirectory directory;
  const CapturedOutput quiet;
  messageLevel = 0;
  showDots = false;
  const Mesh start = TwistedTubeSurface(int(state.range(0)), int(state.range(1)),
                                        double(state.range(3)), 0.001 * double(state.range(2)));
  MeshingParameters parameters = WindowDefaults();
  parameters.delaunay = state.range(4) != 0;
  bool filled = false;
  for (auto _ : state) {
    state.PauseTiming();
    Mesh mesh = start;
    state.ResumeTiming();
    filled = MeshVolume(parameters, mesh) == VolumeResult::Done;
  }
  state.counters["filled"] = filled;
}
BENCHMARK(TurnedTube)
    ->Args({12, 8, 200, 30, 0})
    ->Args({16, 12, 150, 30, 0})
    ->Args({24, 10, 100, 30, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmor
