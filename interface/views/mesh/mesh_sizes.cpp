/*
 * Samples the mesh size at given points and finds the ends of the colour scale for the result,
 * where an empty array means that there is nothing to colour by.
 */
#include "interface/views/mesh/mesh_sizes.h"

#include <algorithm>

#include "interface/views/vis_parameters.h"

namespace kelmor {
namespace {

constexpr ValueRange rangeWithoutSizes = {1, 10};
constexpr double shareOfLargestForZero = 0.1;

}  // namespace

Array<double> SizesToShow(const Mesh& mesh, const Array<Point3d>& points) {
  Array<double> sizes;
  if (!visParameters.colormeshsize) return sizes;
  for (const Point3d& p : points) sizes.Append(mesh.GetH(p));
  return sizes;
}

ValueRange SizeRange(const Array<double>& sizes, ScaleLabels scale) {
  if (sizes.Empty()) return rangeWithoutSizes;
  const auto [smallest, largest] = std::minmax_element(sizes.begin(), sizes.end());
  // A logarithm needs a positive lower end: sizes from 0 to 5 give the range 0.5 to 5.
  const bool zeroOnLogScale = scale == ScaleLabels::Logarithmic && *smallest <= 0;
  return {zeroOnLogScale ? shareOfLargestForZero * *largest : *smallest, *largest};
}

}  // namespace kelmor
