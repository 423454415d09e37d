#pragma once

#include <algorithm>

namespace kelmor {

/// The fixed lengths that decide "the same place", "on the surface" or "too short to matter", and
/// the margins around a geometry, were chosen for geometries of ordinary size: from this many
/// units across...
constexpr double smallestOrdinaryExtent = 1;
/// ... to this many, where rounding is still far below them.
constexpr double largestOrdinaryExtent = 1e5;

/// The factor for such a length in a geometry `extent` across: 1 in the ordinary range, so that
/// ordinary meshes stay as they are, and in proportion beyond it, so that a shape meshes alike at
/// any size that doubles hold. A fixed length would fall below the rounding of large coordinates,
/// and would span a small geometry whole.
inline double LengthScale(double extent) {
  if (!(extent > 0)) return 1;
  return std::clamp(1.0, extent / largestOrdinaryExtent, extent / smallestOrdinaryExtent);
}

}  // namespace kelmor
