#pragma once

#include <span>
#include <utility>

#include "foundation/containers/array.h"
#include "foundation/containers/table.h"
#include "stl/topology/stl_topology.h"

namespace kelmor {

/// A feature edge: the mesh will follow it.
struct STLEdge {
  int point1 = 0;
  int point2 = 0;
  int lefttrig = 0;   ///< Runs from `point1` to `point2`.
  int righttrig = 0;  ///< Runs the other way; 0 at an open edge.

  int OtherPoint(int point) const { return point == point1 ? point2 : point1; }
};

/// The feature edges of a surface, numbered from 1, and the points that must become mesh points.
class STLFeatureEdges {
public:
  explicit STLFeatureEdges(const STLTopology& topology) : surface(topology) {}

  /// Replaces the edges by the confirmed topology edges or, when there is none, the candidates.
  void BuildFromStatuses();
  /// Whether BuildFromStatuses has run since the last ClearEdges.
  bool IsBuilt() const { return edgesperpoint.Size() > 0; }
  void ClearEdges();
  /// Makes a feature edge of the topology edge between two points of a consistent surface.
  void AddEdge(int point1, int point2);

  const Array<STLEdge>& All() const { return edges; }
  int Size() const { return edges.Size(); }
  const STLEdge& operator[](int edge) const { return edges[edge]; }

  /// The numbers of the edges that end at `point`.
  std::span<const int> AtPoint(int point) const;
  /// The edge between two points, or 0.
  int CommonEdgeNum(int a, int b) const;
  bool PointsShareEdge(int a, int b) const { return CommonEdgeNum(a, b) != 0; }
  bool Contains(const STLSide& side) const { return PointsShareEdge(side.from, side.to); }
  /// Whether one of the edges runs between two neighbouring triangles.
  bool Separate(int trig1, int trig2) const {
    return Contains(surface.triangles[trig1].SideTowards(surface.triangles[trig2]));
  }

  /// Fills `sector` with the triangles around `point` that one reaches from `start` without
  /// crossing an edge. The surface must be consistent.
  void GetSectorAroundPoint(int point, int start, Array<int>& sector) const;

  /// Points at which a line ends although exactly two edges may meet there. A number that is no
  /// point is a system error.
  void SetLineEndPoint(int point);
  bool IsLineEndPoint(int point) const;
  void ClearLineEndPoints();

  /// Whether a line goes on through the point rather than end there.
  bool PassesThrough(int point) const {
    return AtPoint(point).size() == 2 && !IsLineEndPoint(point);
  }
  /// At a point with two edges, the vector along the first to the point and along the second on.
  std::pair<Vec3d, Vec3d> ChordsThrough(int point) const;

  /// Points, such as the tip of a cone, around which no single chart reaches.
  void SetSpiralPoint(int point) { spiralpoints[point] = 1; }
  bool IsSpiralPoint(int point) const { return spiralpoints[point] != 0; }
  void ClearSpiralPoints();

  /// Prints how many edges there are, after `verb`.
  void ReportCount(const char* verb) const;

private:
  void Append(const STLEdge& edge);

  const STLTopology& surface;
  Array<STLEdge> edges;
  Table<int> edgesperpoint;
  Array<char> lineendpoints;
  Array<char> spiralpoints;
};

}  // namespace kelmor
