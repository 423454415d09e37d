/*
 * Times the meshing of solids written in the CSG language: a perforated plate stopped after its
 * edges or its surface, and a cube taken as far as a saved volume mesh. Both benchmarks set the
 * global meshingParameters before their timed loop and reuse one MeshSlot across iterations. The
 * plate is parsed once ahead of the loop, whereas the cube is parsed within it, so its time
 * includes the parser.
 */
#include <benchmark/benchmark.h>

#include "benchmarks/common.h"
#include "geometry/csg/generate_mesh_csg.h"
#include "geometry/csg/language/geometry_parser.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/mesh_slot.h"
#include "mesh/meshing_parameters.h"
#include "tests/support/captured_output.h"
#include "tests/support/scratch_directory.h"

namespace kelmor {
namespace {

/// A plate with a square pattern of holes, so many along each side, up to the given step.
void PerforatedPlate(benchmark::State& state, MeshingStep last) {
  const CapturedOutput output;
  meshingParameters = WindowDefaults();
  const int holes = static_cast<int>(state.range(0));
  // With 5 holes a side, the text asks for 4 translations each way and a plate 6 wide, so that the
  // centres 1 to 5 leave equal margins.
  const std::string text =
      Join("algebraic3d solid row = multitranslate(1,0,0;", holes - 1,
           ";cylinder(1,1,0;1,1,1;0.3)); solid plate = orthobrick(0,0,0;", holes + 1, ",",
           holes + 1, ",1) and not multitranslate(0,1,0;", holes - 1, ";row); tlo plate;");
  CsgModel model;
  if (ParseGeometry(text, model) != ParseResult::Accepted)
    return state.SkipWithError("bad geometry");

  MeshSlot slot;
  for ([[maybe_unused]] const auto iteration : state) {
    if (GenerateMeshCsg(model, slot, MeshingStep::AnalyseGeometry, last) != MeshingOutcome::Done) {
      return state.SkipWithError("meshing failed");
    }
  }
  // The items are holes: an argument of 20 counts 400 for each iteration.
  state.SetItemsProcessed(state.iterations() * holes * holes);
}
BENCHMARK_CAPTURE(PerforatedPlate, Edges, MeshingStep::MeshEdges)
    ->Arg(5)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerforatedPlate, Surface, MeshingStep::MeshSurface)
    ->Arg(5)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);

/// The unit cube, from its text to the written mesh, with the window's default options. The
/// argument is the mesh size in thousandths.
void CubeToFile(benchmark::State& state) {
  const ScratchDirectory directory;
  const CapturedOutput output;
  meshingParameters = WindowDefaults();
  meshingParameters.meshsize = 0.001 * static_cast<double>(state.range(0));

  MeshSlot slot;
  for ([[maybe_unused]] const auto iteration : state) {
    CsgModel model;
    // The order matters: a step runs only if the one before it succeeded, so the slot's mesh is
    // not touched after a failure.
    if (ParseGeometry("algebraic3d solid cube = orthobrick(0,0,0;1,1,1); tlo cube;", model) !=
            ParseResult::Accepted ||
        GenerateMeshCsg(model, slot, MeshingStep::AnalyseGeometry, MeshingStep::OptimizeVolume) !=
            MeshingOutcome::Done ||
        !slot.Get()->Save("cube.vol")) {
      return state.SkipWithError("meshing failed");
    }
  }
  CountTets(state, slot.Get()->volumeElements.Size());
}
BENCHMARK(CubeToFile)->Arg(50)->Arg(30)->Arg(18)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmor
