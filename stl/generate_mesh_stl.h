#pragma once

#include <string_view>

#include "mesh/mesh_slot.h"
#include "mesh/meshing_job.h"
#include "stl/stl_geometry.h"

namespace kelmor {

/// Runs the steps `first` to `last` on a triangulated geometry. The analysis puts a new mesh into
/// `slot`; the later steps go on with the mesh that is there, as far as `geometry.progress` allows.
/// A surface that bounds no solid is refused, and the slot is left alone.
///
/// `optionString`, unless empty, replaces the letters of both the surface and the volume
/// optimisation, for this run only.
[[nodiscard]] MeshingOutcome GenerateMeshSTL(STLGeometry& geometry, MeshSlot& slot,
                                             MeshingStep first, MeshingStep last,
                                             std::string_view optionString = {});

}  // namespace kelmor
