#pragma once

#include "stl/stl_geometry.h"

namespace kelmor {

/// Nudges each point that is on no feature edge, and at which a triangle stands 1.1 radians or
/// more off its stored normal, wherever that halves the worst deviation. The normals stay.
void SmoothGeometry(STLGeometry& geometry);

}  // namespace kelmor
