#include "geometry/planar/spline_geometry_2d.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/search/point_grid.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

constexpr int boxSamples = 20;
// A square with such a boundary would have some hundred billion triangles.
constexpr int maxBoundarySegments = 1'000'000;

// Segment ends merge when they are closer than both of these.
constexpr double mergeDistance = 1e-4;
constexpr double mergeShareOfShortestSegment = 0.1;

// Nodes that are closer than this share of the merging distance differ only by rounding.
constexpr double coincidentShareOfTolerance = 1e-6;

// A cell of the size tree is between half as long and as long as the size that is wanted in it.
constexpr double mostCellsPerSegment = 2;

using CurvePartition = std::vector<CurveNode>;

Point3d InPlane(const Point2d& p) { return {p.x, p.y, 0}; }

/// Halves the pieces until they keep the limits. Nothing when that makes more than `maxPieces`.
std::optional<CurvePartition> Subdivide(const splinesegment& curve, const CurvePartition& nodes,
                                        const MeshSizeTree& limits, int maxPieces) {
  CurvePartition done{nodes.front()};
  CurvePartition ahead(nodes.rbegin(), nodes.rend() - 1);
  while (!ahead.empty()) {
    if (std::ssize(done) + std::ssize(ahead) - 1 > maxPieces) return std::nullopt;
    const Box3d piece(InPlane(done.back().position), InPlane(ahead.back().position));
    if (piece.Diameter() > mostCellsPerSegment * limits.GetMinH(piece.PMin(), piece.PMax())) {
      const double middle = (done.back().parameter + ahead.back().parameter) / 2;
      ahead.push_back({curve.GetChordPoint(middle), middle});
    } else {
      done.push_back(ahead.back());
      ahead.pop_back();
    }
  }
  return done;
}

double MergeTolerance(const Array<CurvePartition>& partitions) {
  double tolerance = mergeDistance;
  for (const CurvePartition& nodes : partitions) {
    for (std::size_t i = 1; i < nodes.size(); ++i) {
      const double length = Dist(nodes[i - 1].position, nodes[i].position);
      tolerance = std::min(tolerance, mergeShareOfShortestSegment * length);
    }
  }
  return tolerance;
}

/// Whether two curves start or end together, but not both.
bool FormCorner(const CurvePartition& a, const CurvePartition& b, double tolerance) {
  const auto isEndOfB = [&](const CurveNode& node) {
    return Dist(node.position, b.front().position) < tolerance ||
           Dist(node.position, b.back().position) < tolerance;
  };
  return isEndOfB(a.front()) != isEndOfB(a.back());
}

/// Adds the distinct positions of the nodes to the mesh, and returns the mesh point of each node.
///
/// The flanks of a crack or a cusp come arbitrarily close near their corner. Nodes within them
/// merge only when they coincide, or the tip would be welded shut.
std::vector<int> AddMergedPoints(const Array<CurvePartition>& partitions, double tolerance,
                                 Mesh& mesh) {
  PointGrid grid(tolerance / mergeShareOfShortestSegment);
  Array<const CurvePartition*> curveThrough;  // per mesh point; null at the end of a curve
  std::vector<int> numbers;
  for (const CurvePartition& nodes : partitions) {
    for (const CurveNode& node : nodes) {
      const Point3d p = InPlane(node.position);
      const bool isEnd = &node == &nodes.front() || &node == &nodes.back();
      int number = grid.FindLast(p, tolerance);
      if (number != 0 && !isEnd && curveThrough[number] != nullptr &&
          FormCorner(nodes, *curveThrough[number], tolerance)) {
        number = grid.FindLast(p, coincidentShareOfTolerance * tolerance);
      }
      if (number == 0) {
        number = mesh.AddPoint(p);
        grid.Insert(p, number);
        curveThrough.Append(isEnd ? nullptr : &nodes);
      }
      numbers.push_back(number);
    }
  }
  return numbers;
}

}  // namespace

SplineGeometry2d::Bounds SplineGeometry2d::GetBoundingBox() const {
  if (splines.Empty()) return {};
  Bounds bounds{splines[1]->GetPoint(0), splines[1]->GetPoint(0)};
  for (const auto& spline : splines) {
    for (const Point2d& p : spline->GetPoints(boxSamples)) {
      bounds.pmin.SetToMin(p);
      bounds.pmax.SetToMax(p);
    }
  }
  return bounds;
}

bool SplineGeometry2d::PartitionBoundary(double h, Mesh& mesh, const MeshSizeTree* limits) const {
  Array<CurvePartition> partitions;
  int room = maxBoundarySegments;
  for (const auto& spline : splines) {
    std::optional<CurvePartition> nodes = spline->Partition(h, grading, room);
    if (nodes && limits != nullptr) nodes = Subdivide(*spline, *nodes, *limits, room);
    if (!nodes) {
      PrintError("The mesh size ", h, " is too small for this geometry");
      return false;
    }
    room -= static_cast<int>(nodes->size()) - 1;
    partitions.Append(std::move(*nodes));
  }
  const double tolerance = MergeTolerance(partitions);
  if (!(tolerance > 0)) {
    PrintError("The boundary segments are too short for the precision of their coordinates");
    return false;
  }

  const std::vector<int> numbers = AddMergedPoints(partitions, tolerance, mesh);
  auto number = numbers.begin();
  for (const int curve : splines.Indices()) {
    Segment segment;
    segment.edgenr = segment.si = curve;
    segment.domin = splines[curve]->leftDomain;
    segment.domout = splines[curve]->rightDomain;
    for (const CurveNode& node : partitions[curve]) {
      segment.p1 = std::exchange(segment.p2, *number++);
      segment.egi1 = std::exchange(segment.egi2, {curve, node.parameter});
      if (segment.p1 != 0) mesh.AddSegment(segment);
    }
  }
  return true;
}

}  // namespace kelmor
