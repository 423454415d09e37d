/*
 * Turns loose facets into a triangulation whose points, triangles and edges are numbered from 1,
 * with 0 for none. Corners are merged through a point grid. From the corner numbers of the
 * triangles, FindNeighbourTrigs then derives edges, neighbours, status and tables, all anew each
 * time. The repairs therefore change triangles first and end by calling it, and the queries read
 * what the last build left.
 */
#include "stl/topology/stl_topology.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

bool IsSelected(const STLTopology& surface, int trig) {
  if (!surface.IsTrig(trig)) PrintUserError("no triangle selected!");
  return surface.IsTrig(trig);
}

void ReportNeighbours(int trig, std::span<const int> neighbours) {
  PrintWarning("TRIG ", trig, " has ", neighbours.size(), " neighbours!!!!");
  int position = 0;
  for (const int neighbour : neighbours) {
    PrintMessage(5, "neighbour-trig", ++position, " = ", neighbour);
  }
}

}  // namespace

void STLTopology::InitSTLGeometry(const Array<STLFacet>& facets) {
  triangles.Clear();
  points.Clear();
  PrintMessage(3, "number of triangles = ", facets.Size());
  if (facets.Empty()) {
    FindNeighbourTrigs();
    return;
  }

  // The tolerance is a fraction of the overall size and must be known before the first corner is
  // merged, hence this separate pass.
  boundingbox = Box3d::Empty();
  for (const STLFacet& facet : facets) {
    for (const Point3d& corner : facet.corners) boundingbox.AddPoint(corner);
  }
  PrintMessage(5, "boundingbox: ", boundingbox.PMin(), " - ", boundingbox.PMax());
  pointtol = std::max(0.0, boundingbox.Diameter() * stlDoctorSettings.geom_tol_fact);
  PrintMessage(5, "point tolerance = ", pointtol);

  IndexPoints();
  triangles.Reserve(facets.Size());
  for (const STLFacet& facet : facets) AddFacet(facet);
  FindNeighbourTrigs();
}

// The grid finds points by the coordinates they were inserted with, so it is remade when points
// move or are renumbered.
void STLTopology::IndexPoints() {
  // Large against the tolerance, so that most searches stay within one cell.
  const double cellSize = std::max(32 * pointtol, 1e-5 * boundingbox.Diameter());
  pointtree = PointGrid(cellSize > 0 ? cellSize : 1);
  for (const int point : points.Indices()) pointtree.Insert(points[point], point);
}

// Merging depends on the order of the corners, because a point stays where its first corner was.
// With a tolerance of 1, corners at x = 0, 0.8 and 1.6 give two points, at 0 and 1.6. A later
// corner at 0.8 then hits both, draws the warning and takes the lower number.
void STLTopology::AddFacet(const STLFacet& facet) {
  STLTriangle triangle;
  triangle.AssignNormal(facet.normal);
  for (int k = 0; k < 3; ++k) {
    const PointHits hits = FindPoints(facet.corners[k], pointtol);
    if (hits.count > 1) PrintWarning("too many close points");
    triangle.corners[k] = hits.first;
    if (hits.count == 0) {
      triangle.corners[k] = points.Append(facet.corners[k]);
      // Inserted at once, so that the next corners, even of this facet, can find it.
      pointtree.Insert(facet.corners[k], triangle.corners[k]);
    }
  }

  const auto [a, b, c] = triangle.corners;
  if (a == b || b == c || c == a) {
    PrintWarning("STL Triangle degenerated");
  } else {
    AddTriangle(triangle);
  }
}

void STLTopology::AddTriangle(const STLTriangle& triangle) {
  triangles.Append(triangle);
  triangles.Last().UpdateBounds(points);
}

// `kept` is read again after `triangles` is cleared, so it must be a separate array.
void STLTopology::ReplaceTriangles(const Array<STLTriangle>& kept) {
  // First a mark for each used point, then its new number. When points 1, 3 and 4 of four are
  // used, the marks 1, 0, 1, 1 become 1, 0, 2, 3, which keeps the points in order.
  Array<int> number(points.Size());
  number.Assign(points.Size(), 0);
  for (const STLTriangle& triangle : kept) {
    for (const int corner : triangle.corners) number[corner] = 1;
  }
  const Array<Point3d> old = points;
  points.Clear();
  for (const int point : old.Indices()) {
    if (number[point] != 0) number[point] = points.Append(old[point]);
  }
  triangles.Clear();
  for (STLTriangle triangle : kept) {
    for (int& corner : triangle.corners) corner = number[corner];
    AddTriangle(triangle);
  }
  IndexPoints();
  FindNeighbourTrigs();
}

void STLTopology::RefreshAfterPointMoves() {
  for (STLTriangle& triangle : triangles) triangle.UpdateBounds(points);
  IndexPoints();
  OnPointsMoved();
}

// The steps build on each other: the check reads the edges, its status picks the way to fill
// `neighbourtrigs`, and the search by shared points needs the point tables. The hook comes last,
// when everything is up to date.
void STLTopology::FindNeighbourTrigs() {
  const StatusScope scope("Find Neighbour Triangles");
  BuildTopologyEdges();
  PrintMessage(5, "topology built, checking");
  CheckTopology();
  PrintMessage(3, "topology_ok = ", topology_ok ? 1 : 0);
  PrintMessage(3, "orientation_ok = ", orientation_ok ? 1 : 0);
  PrintMessage(3, "topology found");
  BuildPointTables();
  PrintMessage(5, "point -> trig table generated");

  neighbourtrigs.SetSize(triangles.Size());
  if (status == STLStatus::Good) {
    for (const int trig : triangles.Indices()) {
      // A neighbour is listed once for each shared edge, so two triangles back to back, (1, 2, 3)
      // and (2, 1, 3), list each other three times.
      for (const int neighbour : triangles[trig].neighbours) neighbourtrigs.Add(trig, neighbour);
    }
  } else {
    SearchNeighboursBySharedPoints();
  }
  OnTopologyBuilt();
}

// Both directions of a side share one sorted key. Triangle 1 = (1, 2, 3) enters its side from 1 to
// 2 as a new edge. Triangle 2 = (2, 1, 4) finds it under the same key, becomes its `triangle2`,
// and the two are made neighbours.
void STLTopology::BuildTopologyEdges() {
  topedges.Clear();
  topedgelookup = IndexMap<IndexPair, int>();
  for (const int trig : triangles.Indices()) {
    STLTriangle& triangle = triangles[trig];
    triangle.neighbours = {};
    for (int j = 0; j < 3; ++j) {
      const STLSide side = triangle.Sides()[j];
      int& edge = topedgelookup[IndexPair(side.from, side.to).Sorted()];
      if (edge == 0) {
        edge = topedges.Append({.point1 = side.from, .point2 = side.to, .triangle1 = trig});
      } else {
        topedges[edge].triangle2 = trig;
        triangle.neighbours[j] = topedges[edge].triangle1;
        STLTriangle& first = triangles[topedges[edge].triangle1];
        for (int k = 0; k < 3; ++k) {
          if (first.edges[k] == edge) first.neighbours[k] = trig;
        }
      }
      triangle.edges[j] = edge;
    }
  }
}

void STLTopology::CheckTopology() {
  topology_ok = !triangles.Empty();
  bool sameWayAnywhere = false;
  for (const int trig : triangles.Indices()) {
    STLTriangle& triangle = triangles[trig];
    triangle.atBadEdge = false;
    for (const STLSide& side : triangle.Sides()) {
      const STLTopologyEdge& edge = topedges[side.edge];
      // When triangles 4, 7 and 9 meet at an edge, it records 4 and 9, so the test fails at 7,
      // which is enough to clear `topology_ok`.
      if (edge.triangle2 == 0 || (trig != edge.triangle1 && trig != edge.triangle2)) {
        triangle.atBadEdge = true;
        topology_ok = false;
      }
      // The first triangle starts at `point1`, so the second must start at the other end. (1, 2,
      // 3) and (1, 2, 4) both run from 1 to 2 and disagree.
      if (trig == edge.triangle2 && side.from == edge.point1) sameWayAnywhere = true;
    }
  }
  orientation_ok = topology_ok && !sameWayAnywhere;
  status = orientation_ok ? STLStatus::Good : STLStatus::Error;
  statustext = orientation_ok ? "" : topology_ok ? "Orientation not ok" : "Topology not ok";
}

void STLTopology::BuildPointTables() {
  trigsperpoint.SetSize(points.Size());
  for (const int trig : triangles.Indices()) {
    for (const int corner : triangles[trig].corners) trigsperpoint.Add(corner, trig);
  }
  topedgesperpoint.SetSize(points.Size());
  for (const int edge : topedges.Indices()) {
    topedgesperpoint.Add(topedges[edge].point1, edge);
    topedgesperpoint.Add(topedges[edge].point2, edge);
  }
}

// Unlike the entries in the triangles, this also finds every neighbour at an over-used edge.
void STLTopology::SearchNeighboursBySharedPoints() {
  std::int64_t wronglyOriented = 0;
  // Triangles with a common edge meet at both of its corners, so the loop comes upon such a
  // neighbour twice. This array keeps it from being listed twice in a row.
  Array<int> lastListedFor(triangles.Size());
  for (const int trig : triangles.Indices()) {
    SetStatusPercent(100.0 * trig / triangles.Size());
    const STLTriangle& triangle = triangles[trig];
    for (const int corner : triangle.corners) {
      for (const int other : trigsperpoint[corner]) {
        if (other == trig) continue;
        const bool sameWay = triangle.SharesEdgeSameWay(triangles[other]);
        if (sameWay) ++wronglyOriented;
        if (!sameWay && !triangle.SharesEdgeReversed(triangles[other])) continue;
        if (std::exchange(lastListedFor[other], trig) != trig) neighbourtrigs.Add(trig, other);
      }
    }
    if (neighbourtrigs.EntrySize(trig) != 3) ReportNeighbours(trig, neighbourtrigs[trig]);
  }
  if (wronglyOriented == 0) return;

  PrintError("++++++++++++++++++++\n");
  PrintError(wronglyOriented, " wrong oriented neighbourtriangles found!");
  PrintError("try to correct it (with stldoctor)!");
  PrintError("++++++++++++++++++++\n");
  statustext = "STL Mesh not consistent";
  multithread.terminate = 1;
}

void STLTopology::InvertTrig(int trig) {
  if (!IsSelected(*this, trig)) return;
  triangles[trig].Flip();
  FindNeighbourTrigs();
}

void STLTopology::DeleteTrig(int trig) {
  if (!IsSelected(*this, trig)) return;
  triangles.DeleteElement(trig);
  FindNeighbourTrigs();
}

// Spreads breadth first over the neighbours of the last build. A triangle is marked when first
// reached, so it is flipped at most once and the walk ends even where no consistent orientation
// exists.
void STLTopology::OrientAfterTrig(int trig) {
  if (!IsSelected(*this, trig)) return;

  Array<char> isReached(triangles.Size());
  Array<int> reached{trig};
  isReached[trig] = 1;
  for (int next = 1; next <= reached.Size(); ++next) {
    const STLTriangle& oriented = triangles[reached[next]];
    for (const int neighbour : oriented.neighbours) {
      if (neighbour == 0 || isReached[neighbour] != 0) continue;
      // Flip leaves `neighbours` in its old order. The walk does not care which side an entry
      // belongs to, but later users do, hence the rebuild at the end.
      if (oriented.SharesEdgeSameWay(triangles[neighbour])) triangles[neighbour].Flip();
      isReached[neighbour] = 1;
      reached.Append(neighbour);
    }
  }

  PrintMessage(5, "NO corrected triangles = ", reached.Size());
  if (reached.Size() == triangles.Size()) {
    PrintMessage(5, "ALL triangles oriented in same way!");
  } else {
    PrintWarning("NOT ALL triangles oriented in same way!");
  }
  FindNeighbourTrigs();
}

STLTopology::PointHits STLTopology::FindPoints(const Point3d& p, double tolerance) const {
  PointHits hits;
  pointtree.ForEachNear(p, tolerance, [&](int point, const Point3d& /*place*/) {
    if (++hits.count == 1 || point < hits.first) hits.first = point;
  });
  return hits;
}

int STLTopology::GetPointNum(const Point3d& p) const {
  const PointHits hits = FindPoints(p, pointtol);
  return hits.count == 1 ? hits.first : 0;
}

// The rows of `trigsperpoint` are filled by ascending triangle, so the lowest number wins if
// several run from `a` to `b`.
int STLTopology::GetLeftTrig(int a, int b) const {
  if (a >= 1 && a <= trigsperpoint.Size()) {
    for (const int trig : trigsperpoint[a]) {
      if (triangles[trig].HasDirectedEdge(a, b)) return trig;
    }
  }
  PrintWarning("In GetLeftTrig !!!");
  return 0;
}

int STLTopology::GetTopEdgeNum(int a, int b) const {
  const int* edge = topedgelookup.Find(IndexPair(a, b).Sorted());
  return edge != nullptr ? *edge : 0;
}

void STLTopology::SetEdgeStatus(int a, int b, EdgeStatus edgeStatus) {
  if (const int edge = GetTopEdgeNum(a, b); edge != 0) topedges[edge].status = edgeStatus;
}

void STLTopology::GetSortedTrianglesAroundPoint(int point, int start, Array<int>& fan) const {
  fan.Clear();
  fan.Append(start);
  if (!triangles[start].HasCorner(point)) {
    PrintWarning("In GetSortedTrianglesAroundPoint!!!");
    return;
  }
  // At over-used edges the walk could enter a cycle that misses the start, hence the bound.
  while (fan.Size() < trigsperpoint.EntrySize(point)) {
    // Around point 5, triangle (5, 1, 2) leaves by the side from 5 to 1. The next must run from 1
    // to 5, as (1, 5, 3) does, and leaves by 5 to 3.
    const STLSide side = triangles[fan.Last()].SideFrom(point);
    if (side.neighbour == 0 || side.neighbour == start) return;
    // A neighbour of opposite orientation would leave the point by this same side, and the walk
    // would turn back.
    if (!triangles[side.neighbour].HasDirectedEdge(side.to, point)) return;
    fan.Append(side.neighbour);
  }
}

double STLTopology::Area() const {
  double area = 0;
  for (const STLTriangle& triangle : triangles) area += triangle.Area(points);
  return area;
}

double STLTopology::NormalAngle(int trig1, int trig2) const {
  return Angle(triangles[trig1].normal, triangles[trig2].normal);
}

// Stored normals stay as they are when points move; these follow the present coordinates.
double STLTopology::GeomNormalAngle(int trig1, int trig2) const {
  return Angle(triangles[trig1].UnscaledNormal(points), triangles[trig2].UnscaledNormal(points));
}

}  // namespace kelmor
