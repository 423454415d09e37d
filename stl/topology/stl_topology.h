#pragma once

#include <string>

#include "foundation/containers/array.h"
#include "foundation/containers/index_map.h"
#include "foundation/containers/table.h"
#include "foundation/search/point_grid.h"
#include "stl/topology/stl_triangle.h"

namespace kelmor {

/// Whether an edge of the triangulation is a feature edge. The numbers appear in files.
enum class EdgeStatus {
  Excluded = 0,   ///< Never, whatever its angle.
  Confirmed = 1,  ///< Always.
  Candidate = 2,  ///< Proposed by its angle; counts only while no edge at all is confirmed.
  Undefined = 3,
};

/// An edge of the triangulation.
struct STLTopologyEdge {
  int point1 = 0;  ///< `triangle1` runs from `point1` to `point2`.
  int point2 = 0;
  int triangle1 = 0;     ///< The first triangle at the edge.
  int triangle2 = 0;     ///< The last of the others; 0 at an open edge.
  double normalcos = 1;  ///< Cosine of the angle between the two normals; 1 at an open edge.
  EdgeStatus status = EdgeStatus::Undefined;

  int OtherPoint(int point) const { return point == point1 ? point2 : point1; }
};

enum class STLStatus { Good = 0, Warning = 1, Error = 2 };

/// A triangulation made from a soup of facets: merged points, edges and neighbours.
///
/// Any soup is accepted, so that the doctor can work on it. Only with the status Good is the
/// surface closed and consistently oriented, and every row of `neighbourtrigs` three long.
class STLTopology {
public:
  /// By how much the searches for triangles enlarge the box they are given.
  static constexpr double boxSearchMargin = 0.0001;

  STLTopology() = default;
  STLTopology(const STLTopology&) = delete;
  STLTopology& operator=(const STLTopology&) = delete;
  virtual ~STLTopology() = default;

  /// Merges the corners, each into the first point within `pointtol`, drops the facets that
  /// collapse and builds the topology. The corners must be finite.
  virtual void InitSTLGeometry(const Array<STLFacet>& facets);

  /// Builds edges, neighbours, tables and status anew from the corners of `triangles`. Every edge
  /// becomes undefined. Neighbours of opposite orientation also raise the job's terminate flag.
  void FindNeighbourTrigs();

  /// To be called after changing coordinates in `points`: refreshes the bounds of the triangles
  /// and the point search. Normals and edge statuses stay.
  void RefreshAfterPointMoves();

  /// Takes these triangles in place of the present ones, drops the points that none of them uses,
  /// and builds the topology.
  void ReplaceTriangles(const Array<STLTriangle>& kept);

  /// Appends the triangle with its bounds. The topology must be rebuilt afterwards.
  void AddTriangle(const STLTriangle& triangle);

  /// The repairs. Each rebuilds the topology; a number out of range is a user error.
  void InvertTrig(int trig);
  /// The last triangle takes the place of the deleted one. No point is removed.
  void DeleteTrig(int trig);
  /// Flips the triangles connected with `trig` as needed to give them its orientation.
  void OrientAfterTrig(int trig);

  bool IsTrig(int trig) const { return triangles.InRange(trig); }

  struct PointHits {
    int count = 0;
    int first = 0;  ///< The lowest number; 0 without a hit.
  };

  /// The points that differ from `p` by at most `tolerance` in each coordinate.
  PointHits FindPoints(const Point3d& p, double tolerance) const;
  /// The only point within `pointtol` of `p`, else 0.
  int GetPointNum(const Point3d& p) const;
  /// The triangle that runs from `a` to `b`; a system error and 0 when there is none.
  int GetLeftTrig(int a, int b) const;
  int GetRightTrig(int a, int b) const { return GetLeftTrig(b, a); }
  /// The edge between two points, in either order; 0 when there is none or a number is no point.
  int GetTopEdgeNum(int a, int b) const;
  /// Gives that edge the status, if there is one.
  void SetEdgeStatus(int a, int b, EdgeStatus edgeStatus);

  /// Fills `fan` with the triangles around `point`, from `start` on, each the neighbour across the
  /// side by which the one before leaves the point. An open fan ends at its gap.
  void GetSortedTrianglesAroundPoint(int point, int start, Array<int>& fan) const;

  double Area() const;
  /// The angle between the stored normals of two triangles, in radians.
  double NormalAngle(int trig1, int trig2) const;
  /// The angle between the normals that their corners give.
  double GeomNormalAngle(int trig1, int trig2) const;

  Array<Point3d> points;
  Array<STLTriangle> triangles;
  Array<STLTopologyEdge> topedges;
  Table<int> trigsperpoint;
  Table<int> topedgesperpoint;
  Table<int> neighbourtrigs;  ///< Row t: the triangles that share an edge with t.
  Box3d boundingbox;          ///< Of the facets as they were read.
  double pointtol = 0;

  STLStatus status = STLStatus::Error;
  std::string statustext = "Topology not ok";
  bool topology_ok = false;     ///< There are triangles, and each edge has exactly two.
  bool orientation_ok = false;  ///< Moreover, these two run along it in opposite directions.

protected:
  /// Called at the end of FindNeighbourTrigs and of RefreshAfterPointMoves.
  virtual void OnTopologyBuilt() {}
  virtual void OnPointsMoved() {}

private:
  void IndexPoints();
  void AddFacet(const STLFacet& facet);
  void BuildTopologyEdges();
  void CheckTopology();
  void BuildPointTables();
  void SearchNeighboursBySharedPoints();

  PointGrid pointtree{1};
  IndexMap<IndexPair, int> topedgelookup;  ///< By sorted point pair.
};

}  // namespace kelmor
