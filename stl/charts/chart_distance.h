#pragma once

#include <vector>

#include "foundation/containers/array.h"
#include "stl/stl_geometry.h"

namespace kelmor {

class Mesh;

/// An element that begins on the inner triangles of a chart must end within its margin. This makes
/// the mesh size small enough for that.
class ChartDistance {
public:
  ChartDistance(STLGeometry& stl, Mesh& sizedMesh);

  /// Finds the chart's `innerlimit` and `outerlimit`, and restricts the size along the first to its
  /// distance from the second, divided by `factor` and by `resthchartdistfac`. Sizes below
  /// `leastSize` are raised to it; those that reach the global size `h` are left out.
  void RestrictByChartDistance(int chart, double h, double factor, double leastSize);

private:
  void FindLimits(int number);
  /// The ends of the sides of `limit` and ten points between the ends of each. With
  /// `withSpiralPoints` false, ends that are spiral points are left out.
  std::vector<Point3d> SamplePoints(const Array<IndexPair>& limit, bool withSpiralPoints);

  STLGeometry& geometry;
  Mesh& mesh;
  Array<int> chartOfTrig;  ///< The last chart found to hold the triangle.
  Array<char> isSampled;   ///< Per point; all 0 outside SamplePoints.
};

}  // namespace kelmor
