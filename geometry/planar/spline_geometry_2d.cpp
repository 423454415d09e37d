#include "geometry/planar/spline_geometry_2d.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "foundation/geometry/length_scale.h"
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

/// The merging distance, in proportion to a geometry beyond the ordinary sizes: a fixed one would
/// be a tenth of each segment of a small outline, and join nodes of curves that cross.
double MergeTolerance(const Array<CurvePartition>& partitions) {
  Box3d extent = Box3d::Empty();
  for (const CurvePartition& nodes : partitions) {
    for (const CurveNode& node : nodes) extent.AddPoint(InPlane(node.position));
  }
  double tolerance = mergeDistance * LengthScale(extent.Diameter());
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

/// A curve as it leaves one of its ends, with the domains on its two sides seen that way.
struct Spoke {
  Vec2d direction;
  int left = 0;
  int right = 0;
};

/// The domains whose outlines pass through an end of curves, and whether each of them passes as
/// often inwards as outwards, so that it needs no other end to close.
struct CurveEnd {
  std::map<int, int> surplus;  ///< per domain
  std::vector<Spoke> spokes;   ///< one for each curve that ends here

  bool IsClosed() const {
    return std::all_of(surplus.begin(), surplus.end(),
                       [](const auto& entry) { return entry.second == 0; });
  }
  bool SharesDomain(const CurveEnd& other) const {
    return std::any_of(surplus.begin(), surplus.end(),
                       [&](const auto& entry) { return other.surplus.contains(entry.first); });
  }
  /// The first curve met turning clockwise from the direction: the domain on its left fills the
  /// corner's sector that holds the direction, and the one on its right lies across that curve.
  const Spoke& SpokeBefore(const Vec2d& direction) const {
    return *std::min_element(spokes.begin(), spokes.end(), [&](const Spoke& a, const Spoke& b) {
      return Angle(a.direction, direction) < Angle(b.direction, direction);
    });
  }
};

/// A node of the partition of a curve.
struct CurvePlace {
  const splinesegment* curve = nullptr;
  const CurvePartition* nodes = nullptr;
  std::size_t node = 0;
  const CurveEnd* end = nullptr;  ///< the curves that meet there, at an end

  bool IsEnd() const { return node == 0 || node + 1 == nodes->size(); }
  Point2d Position() const { return (*nodes)[node].position; }
  /// Along the chord through the neighbouring nodes.
  Vec2d Tangent() const {
    return (*nodes)[std::min(node + 1, nodes->size() - 1)].position -
           (*nodes)[node == 0 ? 0 : node - 1].position;
  }
  /// The domain on the side of the curve where q lies, or on the other side. At an end, the
  /// curves that meet there tell: q may lie ahead of this curve, on neither of its sides, where
  /// a corner of the outline comes close to the side of another.
  int DomainToward(const Point2d& q, bool beyond) const {
    if (end != nullptr) {
      const Spoke& spoke = end->SpokeBefore(q - Position());
      return beyond ? spoke.right : spoke.left;
    }
    const bool isLeft = Cross(Tangent(), q - Position()) > 0;
    return isLeft != beyond ? curve->leftDomain : curve->rightDomain;
  }
};

/// Whether joining the two nodes would close a gap between their curves that the outline keeps:
/// one with the same domain beyond both curves, as between the flanks of a slot or a crack, or with
/// a domain inside it, as in a thin strip. A gap between two domains is a seam written twice.
bool WouldCloseGap(const CurvePlace& a, const CurvePlace& b) {
  const Point2d p = a.Position();
  const Point2d q = b.Position();
  const int inside = a.DomainToward(q, false);
  return a.DomainToward(q, true) == b.DomainToward(p, true) ||
         (inside != 0 && inside == b.DomainToward(p, false));
}

/// By position.
std::map<std::pair<double, double>, CurveEnd> CurveEnds(
    const Array<CurvePartition>& partitions, const Array<std::unique_ptr<splinesegment>>& curves) {
  std::map<std::pair<double, double>, CurveEnd> ends;
  const auto at = [&](const Point2d& p) -> CurveEnd& { return ends[{p.x, p.y}]; };
  for (const int i : curves.Indices()) {
    CurveEnd& start = at(partitions[i].front().position);
    CurveEnd& end = at(partitions[i].back().position);
    for (const auto& [domain, direction] :
         {std::pair(curves[i]->leftDomain, 1), std::pair(curves[i]->rightDomain, -1)}) {
      if (domain == 0) continue;
      start.surplus[domain] += direction;
      end.surplus[domain] -= direction;
    }
    const CurvePartition& nodes = partitions[i];
    start.spokes.push_back(
        {nodes[1].position - nodes[0].position, curves[i]->leftDomain, curves[i]->rightDomain});
    end.spokes.push_back({nodes[nodes.size() - 2].position - nodes.back().position,
                          curves[i]->rightDomain, curves[i]->leftDomain});
  }
  return ends;
}

/// Adds the distinct positions of the nodes to the mesh, and returns the mesh point of each node.
///
/// Nodes closer than the tolerance are one, unless that would close a gap that the outline keeps:
/// the flanks of a crack, a slot or a cusp come arbitrarily close near their corner, and the two
/// ends at the mouth of a slot each close the outline of the same domain already: joined, they
/// would pinch it. Such nodes merge only when they coincide, or the slot would be welded shut.
std::vector<int> AddMergedPoints(const Array<CurvePartition>& partitions,
                                 const Array<std::unique_ptr<splinesegment>>& curves,
                                 double tolerance, Mesh& mesh) {
  const std::map<std::pair<double, double>, CurveEnd> ends = CurveEnds(partitions, curves);
  const auto wouldPinch = [](const CurvePlace& a, const CurvePlace& b) {
    return a.end->IsClosed() && b.end->IsClosed() && a.end->SharesDomain(*b.end);
  };
  PointGrid grid(tolerance / mergeShareOfShortestSegment);
  Array<CurvePlace> firstPlace;  // per mesh point
  std::vector<int> numbers;
  for (const int curve : partitions.Indices()) {
    const CurvePartition& nodes = partitions[curve];
    for (std::size_t node = 0; node < nodes.size(); ++node) {
      CurvePlace place{curves[curve].get(), &nodes, node};
      if (place.IsEnd()) place.end = &ends.at({place.Position().x, place.Position().y});
      const Point3d p = InPlane(place.Position());
      int number = grid.FindLast(p, tolerance);
      if (number != 0) {
        const CurvePlace& other = firstPlace[number];
        const bool keepApart = place.IsEnd() && other.IsEnd()
                                   ? wouldPinch(place, other)
                                   : (!place.IsEnd() && !other.IsEnd() &&
                                      FormCorner(nodes, *other.nodes, tolerance)) ||
                                         WouldCloseGap(place, other);
        if (keepApart) number = grid.FindLast(p, coincidentShareOfTolerance * tolerance);
      }
      if (number == 0) {
        number = mesh.AddPoint(p);
        grid.Insert(p, number);
        firstPlace.Append(place);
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

  const std::vector<int> numbers = AddMergedPoints(partitions, splines, tolerance, mesh);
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
