#pragma once

// A job whose elements would fill any memory long before it ended is refused before it is meshed,
// by what follows from the geometry and the sizes asked alone.

namespace kelmor {

/// The most segments of all lines, and the most surface elements, that a job may make.
inline constexpr double mostSurfaceElements = 1e7;
/// The most tetrahedra.
inline constexpr double mostVolumeElements = 1e7;

/// The regular triangles of side h that cover the area, the fewest that a mesh of that size needs.
inline double TrianglesToCover(double area, double h) {
  constexpr double regularTriangleArea = 0.4330127018922193;  // sqrt(3) / 4
  return area / (regularTriangleArea * h * h);
}

/// The regular tetrahedra of side h that fill the volume.
inline double TetrahedraToFill(double volume, double h) {
  constexpr double regularTetVolume = 0.1178511301977579;  // 1 / (6 sqrt(2))
  return volume / (regularTetVolume * h * h * h);
}

}  // namespace kelmor
