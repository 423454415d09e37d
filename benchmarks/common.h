#pragma once

#include <benchmark/benchmark.h>

#include "mesh/meshing_parameters.h"

namespace kelmor {

/// The options that the program meshes with when none is changed.
inline MeshingParameters WindowDefaults() {
  MeshingParameters parameters;
  parameters.meshsize = 1000;
  parameters.grading = 0.3;
  parameters.segmentsperedge = 1;
  parameters.elsizeweight = 0.2;
  parameters.optsteps2d = 3;
  parameters.optsteps3d = 5;
  return parameters;
}

/// Reports the tetrahedra that each iteration ends with, and how many that makes a second.
inline void CountTets(benchmark::State& state, int tets) {
  state.counters["tets"] = tets;
  state.counters["tets/s"] = {static_cast<double>(tets),
                              benchmark::Counter::kIsIterationInvariantRate};
}

}  // namespace kelmor
