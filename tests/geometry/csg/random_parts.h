#pragma once

#include <string>

#include "foundation/geometry/box3d.h"

namespace kelmor {

class Solid;

enum class Placement {
  General,  ///< Any position and, for some features, any direction.
  OnGrid,   ///< Round numbers and the axes, so that faces lie flush and surfaces touch.
};

/// The geometry text of a block or bar with two to four bosses, bores, pockets and chamfers.
/// The same seed gives the same part on every platform.
std::string RandomPart(unsigned seed, Placement placement);

/// Holds every random part.
constexpr Box3d randomPartBox(-2, 6, -2, 5, -2, 4);

/// The volume of the solid within the box, from evenly spread points.
double SampledVolume(const Solid& solid, const Box3d& box, int samples);

}  // namespace kelmor
