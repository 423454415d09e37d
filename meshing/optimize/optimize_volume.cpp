/*
 * Drives the volume passes over a mesh, either to better its quality or to clear out illegal
 * elements, and in both cases goes on to remove flat tetrahedra. The loops that remove something
 * count what is left after each round and give up after a run of rounds without a new lowest
 * count. Stop requests are looked for between passes.
 */
#include "meshing/optimize/optimize_volume.h"

#include <algorithm>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"
#include "mesh/quality.h"
#include "mesh/tet_badness.h"
#include "mesh/validity.h"
#include "meshing/optimize/volume_optimizer.h"

namespace kelmor {
namespace {

constexpr int fruitlessRoundLimit = 10;
// Each round splits, swaps and smooths; one that removes no flat tetrahedron is seldom followed by
// one that does.
constexpr int flatRoundLimit = 3;

int CountFlatTets(const Mesh& mesh) {
  return static_cast<int>(std::ranges::count_if(mesh.volumeElements, [&](const Element& element) {
    return !element.IsDeleted() && IsFlatTet(mesh.points, element);
  }));
}

}  // namespace

int RemoveFlatTets(Mesh& mesh) {
  int flat = CountFlatTets(mesh);
  if (flat > 0) PrintMessage(2, "Remove ", flat, " flat tets");
  int fewest = flat;
  int fruitlessRounds = 0;
  while (flat > 0 && fruitlessRounds < flatRoundLimit && !StopRequested()) {
    PrintMessage(5, flat, " flat tets");
    mesh.BuildSurfaceTables();
    VolumeOptimizer optimizer(mesh);
    // A flat tetrahedron is among the very bad ones, which the passes for legality look at alone.
    for (const char letter : {'d', 's', 't'}) {
      if (StopRequested()) break;
      optimizer.RunPass(letter, VolumeGoal::Legality);
    }
    if (!StopRequested()) optimizer.RunPass('m', VolumeGoal::SilentQuality);
    flat = CountFlatTets(mesh);
    // Compared with the lowest count so far, not the last one, so that a count going up and down
    // still ends the loop: 5, 3, 4, 3 has two fruitless rounds after the first 3. The lowest count
    // must be renewed after this test, or no round would count as progress.
    fruitlessRounds = flat < fewest ? 0 : fruitlessRounds + 1;
    fewest = std::min(fewest, flat);
  }
  if (flat > 0) PrintWarning(flat, " flat tetrahedra could not be removed");
  return flat;
}

void OptimizeVolume(const MeshingParameters& parameters, Mesh& mesh) {
  PrintMessage(1, "Volume Optimization");
  // Holds until the function returns, so RemoveFlatTets below works with this exponent too.
  const TetErrorPowerScope power(parameters.opterrpow);
  mesh.BuildSurfaceTables();
  VolumeOptimizer optimizer(mesh);
  for (int step = 0; step < parameters.optsteps3d && !StopRequested(); ++step) {
    for (const char letter : parameters.optstring3d) {
      if (StopRequested()) break;
      optimizer.RunPass(letter, VolumeGoal::Quality);
    }
    MeshQuality3d(mesh);
  }
  RemoveFlatTets(mesh);
}

void RemoveIllegalElements(Mesh& mesh) {
  PrintMessage(1, "Remove Illegal Elements");
  mesh.BuildSurfaceTables();
  int illegal = mesh.MarkIllegalElements();
  int fewest = illegal;
  int fruitlessRounds = 0;
  while (illegal > 0 && fruitlessRounds < fruitlessRoundLimit && !StopRequested()) {
    PrintMessage(5, illegal, " illegal tets");
    VolumeOptimizer optimizer(mesh);
    for (const char letter : {'d', 's', 't'}) {
      if (StopRequested()) break;
      optimizer.RunPass(letter, VolumeGoal::Legality);
      // Counted after each pass, so that the number is right even when a stop request cuts the
      // round short.
      illegal = mesh.MarkIllegalElements();
    }
    // The next round would find the same mesh, and leave it as this one did.
    if (!optimizer.HasReconnected()) break;
    fruitlessRounds = illegal < fewest ? 0 : fruitlessRounds + 1;
    fewest = std::min(fewest, illegal);
  }
  PrintMessage(5, illegal, " illegal tets");
  // Also reached after a stop request, but then it runs no pass and just counts and reports.
  RemoveFlatTets(mesh);
}

}  // namespace kelmor
