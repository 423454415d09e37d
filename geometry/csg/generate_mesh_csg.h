#pragma once

#include "mesh/meshing_job.h"

namespace kelmor {

class CsgModel;
class MeshSlot;

/// Runs the steps `first` to `last` on the model, with the global `meshingParameters`.
///
/// The first step puts a new mesh into the slot; the others continue the mesh they find there, and
/// may be repeated. A surface mesh that meets a model without solids is only filled and optimised.
/// A failure is printed with its place and skips the later steps; the mesh keeps what was made.
/// Edges or a surface that a failure or a stop has left unfinished are refused by the later steps.
[[nodiscard]] MeshingOutcome GenerateMeshCsg(CsgModel& model, MeshSlot& slot, MeshingStep first,
                                             MeshingStep last);

}  // namespace kelmor
