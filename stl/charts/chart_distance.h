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
  /// Into how many pieces the samples cut a side of a limit: eleven, or more where the triangles at
  /// it are narrow, so that the samples lie at most two widths of the narrower one apart. The
  /// margin of a chart over a fillet of thin strips is a few strips wide and as long as the fillet;
  /// between samples a tenth of that length apart the size would grow by the grading to many
  /// times that width, and no front could cross the fillet there.
  int PiecesAlong(const IndexPair& side) const;
  /// The ends of the sides of `limit` and the points that cut each side into its pieces. With
  /// `withSpiralPoints` false, ends that are spiral points are left out.
  std::vector<Point3d> SamplePoints(const Array<IndexPair>& limit, bool withSpiralPoints);

  STLGeometry& geometry;
  Mesh& mesh;
  Array<int> chartOfTrig;  ///< The last chart found to hold the triangle.
  Array<char> isSampled;   ///< Per point; all 0 outside SamplePoints.
};

}  // namespace kelmor
