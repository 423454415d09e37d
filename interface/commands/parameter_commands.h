#pragma once

#include "interface/commands/command.h"

namespace kelmor {

// A job reads these records without a lock, so neither function may be called during one.

/// Copies the `options.` variables into the meshing parameters and the message level.
void SetMeshingParameters(const Call& call);

/// Copies the `stloptions.` variables into the STL options.
void SetSTLParameters(const Call& call);

}  // namespace kelmor
