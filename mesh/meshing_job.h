#pragma once

namespace kelmor {

/// The steps from a geometry to a mesh, in order. A job runs a range of them.
enum class MeshingStep {
  AnalyseGeometry = 1,
  MeshEdges = 2,
  MeshSurface = 3,
  OptimizeSurface = 4,
  MeshVolume = 5,
  OptimizeVolume = 6,
};

enum class MeshingOutcome {
  Done,     ///< Every step that was asked for has succeeded.
  Stopped,  ///< The user stopped the job; the mesh holds what had been made by then.
  Failed,   ///< An error has been printed; the mesh is not fit for use.
};

}  // namespace kelmor
