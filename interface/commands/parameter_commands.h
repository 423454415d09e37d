#pragma once

#include "foundation/geometry/box3d.h"
#include "interface/commands/command.h"

namespace kelmor {

/// The box that the `geooptions.` variables ask for.
Box3d BoundingBoxOption(const Call& call);

// A job reads these records without a lock, so neither of the next two may be called during one.

/// Copies the `options.` variables into the meshing parameters and the message level.
void SetMeshingParameters(const Call& call);

/// Copies the `stloptions.` variables into the STL options.
void SetSTLParameters(const Call& call);

}  // namespace kelmor
