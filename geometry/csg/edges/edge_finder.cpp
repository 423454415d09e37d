#include "geometry/csg/edges/edge_finder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "geometry/csg/analysis/surface_intersection.h"
#include "geometry/csg/edges/curve_tracer.h"
#include "geometry/csg/edges/mesh_point_index.h"
#include "geometry/csg/edges/open_points.h"
#include "geometry/csg/edges/reference_segments.h"
#include "geometry/csg/edges/seeds.h"
#include "geometry/csg/edges/short_edges.h"
#include "geometry/csg/identifications/close_surface_identification.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {

namespace {

// For a model of ordinary size, taken times its `CsgModel::LengthScale`.
constexpr double twinDistance = 1e-8;
// A piece of the polyline passes the points in a ball about its middle; this is its squared radius
// over the squared half length.
constexpr double passedReach2 = 1.2;
constexpr int leastSegmentsOfLoop = 6;
// The job has failed with the first; a few more show the user where the trouble lies.
constexpr int mostLinesGivenUp = 8;

class CsgEdgeFinder {
public:
  CsgEdgeFinder(const CsgModel& csgModel, const Array<SpecialPoint>& points, double largestSize,
                Mesh& target)
      : model(csgModel),
        pointCount(points.Size()),
        h(largestSize),
        mesh(target),
        open(points),
        meshPoints(target, model.LengthScale()) {}

  /// For each edge, the one that it is a copy of, or else itself.
  const Array<int>& Originals() const { return originals; }

  bool TraceEdges() {
    int givenUp = 0;
    while (!open.Numbers().Empty() && givenUp < mostLinesGivenUp) {
      SetStatusPercent(100 - 100.0 * open.Numbers().Size() / pointCount);
      const Start start = ChooseStart();
      if (steepSide) {
        const Identification& identification = *steepSide->identification;
        PrintError("The side of the layer ", identification.Between(), " (identification ",
                   identification.Number(), ") leans at ", steepSide->point, " by more than ",
                   std::lround(CloseSurfaceIdentification::SteepestLean() * 180 / std::numbers::pi),
                   " degrees from the layer's normal, too far for one element across it");
        return false;
      }
      if (!open[start.point].unconditional) CutLoopAt(start.point);

      const TracedCurve curve = TraceCurve(model, open, start.point, h, mesh);
      if (StopRequested()) break;
      if (curve.end != 0) {
        MeshEdge(start, curve);
        continue;
      }
      PrintError("The edge from ", curve.points[1], " along the surfaces ", curve.s1, " and ",
                 curve.s2, " was followed to ", curve.points.Last(), " and has no end");
      open.Remove(start.point);
      ++givenUp;
    }
    return givenUp == 0;
  }

private:
  struct Edge {
    SpecialPoint start;
    SpecialPoint end;
    Array<int> points;  ///< Its mesh points, in the direction of tracing.
  };

  struct Start {
    int point = 0;
    const Identification* identification = nullptr;  ///< Set when the edge has a twin.
    int twin = 0;
  };

  static bool AreTwins(const Identification& identification, const SpecialPoint& a,
                       const SpecialPoint& b) {
    return identification.Identifyable(a, b) || identification.Identifyable(b, a);
  }

  /// Twins of finished edges come first, so that none is meshed on its own. Then edges from
  /// vertices, since what is left after them are closed curves.
  Start ChooseStart() {
    for (const auto& identification : model.identifications) {
      for (int twin = edgesWithoutTwin + 1; twin <= edges.Size(); ++twin) {
        if (const int point = NearestTwin(*identification, edges[twin].start)) {
          return {point, identification.get(), twin};
        }
        NoteSteepSide(*identification, edges[twin].start);
      }
    }
    edgesWithoutTwin = edges.Size();
    for (const int point : open.Numbers()) {
      if (open[point].unconditional) return {point};
    }
    return {open.Numbers()[1]};
  }

  /// 0 when the twin has been used. The next nearest must not stand in for it: that is the start
  /// of a neighbouring edge, or of one on the far side of a curved layer.
  int NearestTwin(const Identification& identification, const SpecialPoint& point) const {
    if (!identification.MayBeIdentified(point)) return 0;
    const auto rank = [&](int i) { return std::pair(Dist2(open[i].p, point.p), !open.IsOpen(i)); };
    int nearest = 0;
    for (int i = 1; i <= pointCount; ++i) {
      if (AreTwins(identification, point, open[i]) && (nearest == 0 || rank(i) < rank(nearest))) {
        nearest = i;
      }
    }
    return nearest != 0 && open.IsOpen(nearest) ? nearest : 0;
  }

  /// An edge along a layer that has no twin may have one that lies too far askew along the side.
  /// One whose twin is there, meshed already or not, stands on a side that leans little enough, and
  /// so does the other edge: where a coat covers part of a face, the bare part's edges have no
  /// twin, and the coat's edges along the same side, which have theirs, lie askew of them.
  void NoteSteepSide(const Identification& identification, const SpecialPoint& point) {
    if (HasTwin(identification, point)) return;
    for (int i = 1; i <= pointCount && !steepSide; ++i) {
      if ((identification.LeansTooFar(point, open[i]) ||
           identification.LeansTooFar(open[i], point)) &&
          !HasTwin(identification, open[i])) {
        steepSide = SteepSide{&identification, point.p};
      }
    }
  }

  bool HasTwin(const Identification& identification, const SpecialPoint& point) const {
    for (int i = 1; i <= pointCount; ++i) {
      if (AreTwins(identification, point, open[i])) return true;
    }
    return false;
  }

  /// Makes a point of a closed curve its start and its end.
  void CutLoopAt(int start) {
    open[start].unconditional = true;
    const double distance = twinDistance * model.LengthScale();
    open.Near(open[start].p, distance, near);
    for (const int i : near) {
      if (Dist(open[i].p, open[start].p) < distance &&
          (open[i].v + open[start].v).Length() < SpecialPoint::sameDirection) {
        open[i].unconditional = true;
      }
    }
  }

  void MeshEdge(const Start& start, const TracedCurve& curve) {
    Edge edge{open[start.point], open[curve.end], {}};
    const bool acrossLayer = CrossesLayer(edge, curve);
    if (!acrossLayer) RestrictSizeByLength(edge, curve);
    open.Remove(start.point);
    open.Remove(curve.end);
    RemovePassedPoints(curve);

    const Array<ReferenceSegment> references =
        MakeReferenceSegments(model, curve, edges.Size() + 1);
    if (references.Empty()) return;
    const bool copy =
        start.identification && AreTwins(*start.identification, edges[start.twin].end, edge.end);
    edge.points = copy ? CopyIdentifiedEdge(*start.identification, edges[start.twin], curve)
                       : Divide(curve, acrossLayer ? 1 : PieceCount(curve));
    StoreEdgeSegments(references, edge.points);
    const int number = edges.Append(std::move(edge));
    originals.Append(copy ? int{originals[start.twin]} : number);
  }

  /// An edge across a layer is one segment, whatever the sizes ask, so that the layer is one
  /// element thick: the quadrilaterals of its sides join the segments of its two faces crosswise,
  /// and would leave a sliver beside a second piece. Its length says nothing about the size either.
  /// A closed curve that merely touches both surfaces crosses nothing.
  bool CrossesLayer(const Edge& edge, const TracedCurve& curve) const {
    if (IsClosed(curve)) return false;
    return std::any_of(model.identifications.begin(), model.identifications.end(),
                       [&](const auto& identification) {
                         return identification->CrossesLayer(edge.start, edge.end);
                       });
  }

  void RestrictSizeByLength(const Edge& edge, const TracedCurve& curve) {
    if (!meshingParameters.localh || meshingParameters.segmentsperedge <= 0) return;
    mesh.RestrictLocalHLine(edge.start.p, edge.end.p,
                            curve.Length() / meshingParameters.segmentsperedge);
  }

  void RemovePassedPoints(const TracedCurve& curve) {
    // Two entries may name the same curve by different surfaces.
    const double eps = model.BoundaryEps();
    const auto liesOnCurve = [&](const SpecialPoint& point) {
      return point.HasSurfaces(curve.s1, curve.s2) ||
             (std::abs(DistanceEstimate(*model.GetSurface(curve.s1), point.p)) < eps &&
              std::abs(DistanceEstimate(*model.GetSurface(curve.s2), point.p)) < eps);
    };
    for (int i = 1; i < curve.points.Size(); ++i) {
      const Point3d middle = Center(curve.points[i], curve.points[i + 1]);
      const double reach = std::sqrt(passedReach2 * Dist2(curve.points[i], middle));
      open.Near(middle, reach, near);
      for (const int k : near) {
        if (!open[k].unconditional && Dist(middle, open[k].p) < reach && liesOnCurve(open[k])) {
          open.Remove(k);
        }
      }
    }
  }

  /// The curve's parameter length, rounded: the number of local mesh sizes along it.
  int PieceCount(const TracedCurve& curve) const {
    const bool closed = IsClosed(curve);
    return std::max(static_cast<int>(std::lround(curve.parameters.Last())),
                    closed ? leastSegmentsOfLoop : 1);
  }

  bool IsClosed(const TracedCurve& curve) const {
    return Dist(curve.points[1], curve.points.Last()) < meshPoints.SameDistance();
  }

  /// Places mesh points at `count` equal steps of the curve's parameter.
  Array<int> Divide(const TracedCurve& curve, int count) {
    const Array<double>& parameters = curve.parameters;

    Array<int> points{meshPoints.FirstOrAdd(curve.points[1])};
    for (int i = 1, j = 2; i < count; ++i) {
      const double target = i * (parameters.Last() / count);
      while (j < parameters.Size() && parameters[j] < target) ++j;
      const double fraction = (target - parameters[j - 1]) / (parameters[j] - parameters[j - 1]);
      Point3d p = curve.points[j - 1] + fraction * (curve.points[j] - curve.points[j - 1]);
      ProjectToEdge(*model.GetSurface(curve.s1), *model.GetSurface(curve.s2), p);
      points.Append(mesh.AddPoint(p));
    }
    points.Append(meshPoints.LastOrAdd(curve.points.Last()));
    return points;
  }

  Array<int> CopyIdentifiedEdge(const Identification& identification, const Edge& twin,
                                const TracedCurve& curve) {
    Array<int> points = twin.points;
    points[1] = meshPoints.LastOrAdd(curve.points[1]);
    points.Last() = meshPoints.LastOrAdd(curve.points.Last());
    identification.AddPair(mesh, twin.points[1], points[1]);
    identification.AddPair(mesh, twin.points.Last(), points.Last());

    const int firstNew = mesh.points.Size() + 1;
    const Array<Vec3d> shifts = LeanAlong(identification, twin.points, points);
    identification.GetIdentifiedPoints(meshPoints, std::span(points).subspan(1, points.size() - 2),
                                       std::span(shifts));
    // The side of a layer need not stand at right angles to it.
    for (const int i : IndexRange(firstNew, mesh.points.Size())) {
      ProjectToEdge(*model.GetSurface(curve.s1), *model.GetSurface(curve.s2), mesh.points[i]);
    }
    return points;
  }

  /// Where the side of a layer leans, the ends of the copy lie askew of the projections of the
  /// twin's ends, and the points between must follow them, or the copy would reach past its end.
  /// Per inner point of the twin: the skew blended from both ends by the arc length; none when the
  /// ends lie straight across.
  Array<Vec3d> LeanAlong(const Identification& identification, const Array<int>& twin,
                         const Array<int>& copy) const {
    const Vec3d startSkew = identification.Skew(mesh, twin[1], copy[1]);
    const Vec3d endSkew = identification.Skew(mesh, twin.Last(), copy.Last());
    const double straight = meshPoints.SameDistance();
    if (startSkew.Length() <= straight && endSkew.Length() <= straight) return {};

    Array<double> walked{0.0};
    for (int i = 2; i <= twin.Size(); ++i) {
      walked.Append(walked.Last() + Dist(mesh.points[twin[i - 1]], mesh.points[twin[i]]));
    }
    Array<Vec3d> shifts;
    for (int i = 2; i < twin.Size(); ++i) {
      const double share = walked[i] / walked.Last();
      shifts.Append((1 - share) * startSkew + share * endSkew);
    }
    return shifts;
  }

  void StoreEdgeSegments(const Array<ReferenceSegment>& references, const Array<int>& points) {
    for (int i = 1; i < points.Size(); ++i) {
      for (const int k : references.Indices()) {
        const bool reversed = references[k].reversed;
        Segment segment = references[k].segment;
        segment.p1 = points[reversed ? i + 1 : i];
        segment.p2 = points[reversed ? i : i + 1];
        segment.flags.alongEdge = k == 1 && !reversed;
        segment.flags.againstEdge = k == 1 && reversed;
        mesh.AddSegment(segment);
        RestrictSizeByDomains(segment);
      }
    }
  }

  void RestrictSizeByDomains(const Segment& segment) {
    if (!meshingParameters.localh) return;
    for (const int domain : {segment.domin, segment.domout}) {
      if (domain == 0) continue;
      for (const int point : {segment.p1, segment.p2}) {
        mesh.RestrictLocalH(mesh.points[point], model.GetTopLevelEntry(domain).solid->maxh);
      }
    }
  }

  const CsgModel& model;
  const int pointCount;
  const double h;
  Mesh& mesh;
  OpenPoints open;
  MeshPointIndex meshPoints;
  Array<Edge> edges;
  Array<int> originals;
  struct SteepSide {
    const Identification* identification;
    Point3d point;
  };
  std::optional<SteepSide> steepSide;  ///< Where a layer's side leans too far, once one is met.
  int edgesWithoutTwin = 0;  ///< The first so many have no twin left among the open points.
  Array<int> near;
};

}  // namespace

bool FindAndMeshEdges(const CsgModel& model, const Array<SpecialPoint>& points, double h,
                      Mesh& mesh) {
  *debugOut << "Find edges\n";
  PrintMessage(1, "Find edges");
  const StatusScope status("Find edges");

  CsgEdgeFinder finder(model, points, h, mesh);
  if (!finder.TraceEdges()) return false;
  if (StopRequested()) return true;
  SplitShortEdges(model, finder.Originals(), mesh);
  SeedClosedSurfaces(model, h, mesh);
  RingTips(model, h, mesh);
  PrintMessage(3, finder.Originals().Size(), " edges found");
  return true;
}

}  // namespace kelmor
