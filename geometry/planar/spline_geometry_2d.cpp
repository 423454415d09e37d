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

using CurvePartition = std::vector<CurveNode>;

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

/// Adds the distinct positions of the nodes to the mesh, and returns the mesh point of each node.
std::vector<int> AddMergedPoints(const Array<CurvePartition>& partitions, double tolerance,
                                 Mesh& mesh) {
  PointGrid grid(tolerance / mergeShareOfShortestSegment);
  std::vector<int> numbers;
  for (const CurvePartition& nodes : partitions) {
    for (const CurveNode& node : nodes) {
      const Point3d p(node.position.x, node.position.y, 0);
      int number = grid.FindLast(p, tolerance);
      if (number == 0) {
        number = mesh.AddPoint(p);
        grid.Insert(p, number);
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

bool SplineGeometry2d::PartitionBoundary(double h, Mesh& mesh) const {
  Array<CurvePartition> partitions;
  int room = maxBoundarySegments;
  for (const auto& spline : splines) {
    std::optional<CurvePartition> nodes = spline->Partition(h, grading, room);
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
