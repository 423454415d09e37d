#pragma once

#include "foundation/containers/array.h"
#include "foundation/geometry/line2d.h"
#include "stl/charts/rectangle_tree.h"
#include "stl/charts/stl_chart.h"
#include "stl/edges/feature_edges.h"

namespace kelmor {

/// The outline, in the chart's plane, of a chart that is growing on a consistent surface. It keeps
/// the chart from growing over itself.
class STLChartBoundary {
public:
  STLChartBoundary(const STLTopology& topology, const STLFeatureEdges& edges);

  /// Begins the outline of another chart, whose plane is set.
  void Start(const STLChart& growing);
  /// The sides of the triangle join the outline, or leave it where they were already part of it.
  void AddTriangleEdges(int trig);
  /// Whether the side, projected into the plane, crosses no part of the outline but smooth edges.
  bool IsFreeSegment(const STLSide& side) const;
  /// Whether the triangle would take the chart more than once around a point of a feature line.
  /// That happens where an overhang runs out: its two lines start from the same point, so one side
  /// comes to lie over the other although no two segments cross.
  bool WindsPastTip(int trig) const;

  /// Whether the surface folds back here by more than a right angle without a feature edge, as it
  /// does at a sliver whose corners are in the wrong order. Such an edge is allowed to cross.
  bool IsSmoothEdge(int edge) const { return smoothedges[edge] != 0; }

private:
  void BuildSmoothEdges();
  Line2d InPlane(int point1, int point2) const;
  /// The angle of the side's triangle at the point where the side starts.
  double AngleInPlane(const STLSide& side) const;

  const STLTopology& surface;
  const STLFeatureEdges& features;
  Array<char> smoothedges;  ///< Per topology edge.
  const STLChart* chart = nullptr;
  int chartCount = 0;

  /// An edge's part in an outline.
  struct Entry {
    int chart = 0;    ///< The last chart that had it.
    int segment = 0;  ///< Its number in `segments` and `outline`.
  };
  Array<Entry> entries;
  Array<Line2d> segments;
  RectangleTree outline;  ///< Around the segments that are still part of it.

  /// How far around a point the triangles of a chart reach.
  struct Turn {
    int chart = 0;
    double angle = 0;
  };
  Array<Turn> turns;  ///< Per point; kept only for those on feature lines.
};

}  // namespace kelmor
