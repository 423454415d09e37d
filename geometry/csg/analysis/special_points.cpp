#include "geometry/csg/analysis/special_points.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/search/point_grid.h"
#include "geometry/csg/analysis/face_probe.h"
#include "geometry/csg/analysis/surface_intersection.h"
#include "geometry/csg/model/csg_model.h"

namespace kelmor {

Array<Point3d> candidatePoints;
Array<SpecialPoint> specialPoints;

namespace {

constexpr double userPointDistance = 1e-10;
// How far a direction is tilted off an edge into a face.
constexpr double faceTilt = 0.01;

// To see that an edge is one, it is followed for half this length, or half the way to a nearer
// candidate. Surfaces and curves that touch must have parted by more than the tolerance of a point
// on them, which takes a part of their radius of curvature.
constexpr double largestOrdinaryClearance = 0.002;
constexpr double partingFraction = 0.03;

/// How far from p these surfaces must be followed to part if they touch there; 0 for planes.
double PartingDistance(const CsgModel& model, std::initializer_list<int> surfaces,
                       const Point3d& p) {
  double curvature = 0;
  for (const int number : surfaces) {
    curvature = std::max(curvature, model.GetSurface(number)->CurvatureBoundNear(p, 0));
  }
  return curvature > 0 ? partingFraction / curvature : 0;
}

Point3d PointAhead(const CsgModel& model, const SpecialPoint& edge, double distance) {
  Point3d q = edge.p + distance * edge.v;
  ProjectToEdge(*model.GetSurface(edge.s1), *model.GetSurface(edge.s2), q);
  return q;
}

bool AreAlike(const CsgModel& model, const SpecialPoint& a, const SpecialPoint& b) {
  return Dist(a.p, b.p) < model.BoundaryEps() && (a.v - b.v).Length() < SpecialPoint::sameDirection;
}

/// Finds the edges of one top-level entry that leave one point of its boundary.
class PointAnalysis {
public:
  PointAnalysis(const CsgModel& csgModel, const TopLevelEntry& entry, const Solid& tangential,
                const Point3d& point, double clearance)
      : model(csgModel),
        sheet(entry.surface),
        solid(tangential),
        p(point),
        probe(model, solid, p),
        probeDistance(0.5 * clearance) {
    model.GetIndependentSurfaceIndices(solid, Enlarged(Box3d(p), model.BoundaryEps()), surfaces);
  }

  Array<SpecialPoint> Run() {
    if (sheet && !surfaces.Contains(model.Representative(model.GetSurfaceNumber(*sheet))))
      return {};
    *debugOut << "Surfaces: ";
    for (const int number : surfaces) *debugOut << number << ' ';
    *debugOut << '\n';

    Array<SpecialPoint> edges;
    for (const int k : surfaces.Indices()) {
      for (int l = k + 1; l <= surfaces.Size(); ++l) AddDirections(surfaces[k], surfaces[l], edges);
    }
    const Array<SpecialPoint> directions = edges;
    edges.DeleteIf([&](const SpecialPoint& edge) {
      return !RunsOnBoundary(edge.v) ||
             !(sheet ? RunsInSheet(edge) : DividesFaces(edge, ProbeDistance(edge, directions)));
    });
    return edges;
  }

private:
  const Surface& SurfaceAt(int k) const { return *model.GetSurface(surfaces[k]); }

  /// Every way from p along the common curve of two surfaces.
  void AddDirections(int number1, int number2, Array<SpecialPoint>& edges) {
    const Surface& s1 = *model.GetSurface(number1);
    const Surface& s2 = *model.GetSurface(number2);
    const auto addBothWays = [&](const Vec3d& t, bool unconditional) {
      for (const Vec3d& v : {t, -t}) edges.Append({p, v, unconditional, number1, number2});
    };

    if (s1.IsTip(p) || s2.IsTip(p)) {
      const auto lines = s1.IsTip(p) ? TipDirections(*s1.Tip(), s2) : TipDirections(*s2.Tip(), s1);
      if (!lines || (s1.IsTip(p) && s2.IsTip(p))) return;
      for (const Vec3d& v : *lines) edges.Append({p, v, true, number1, number2});
    } else if (!SurfacesTouch(s1, s2, p)) {
      addBothWays(EdgeTangent(s1, s2, p), surfaces.Size() >= 3);
    } else {
      probeDistance = std::max(probeDistance, PartingDistance(model, {number1, number2}, p));
      if (const auto branches = BranchDirections(s1, s2, p)) {
        for (const Vec3d& t : *branches) addBothWays(t, true);
      } else {
        *errorOut << "AnalyzePoint: Surfaces degenerated\n";
      }
    }
  }

  /// Far enough for the edge to have parted from the other curves that start in its direction.
  double ProbeDistance(const SpecialPoint& edge, const Array<SpecialPoint>& directions) const {
    double distance = probeDistance;
    for (const SpecialPoint& other : directions) {
      if (AreAlike(model, edge, other) && !edge.RunsAlong(model, other.s1, other.s2)) {
        distance =
            std::max(distance, PartingDistance(model, {edge.s1, edge.s2, other.s1, other.s2}, p));
      }
    }
    return distance;
  }

  bool RunsOnBoundary(const Vec3d& v) const {
    return solid.ClassifyDirection(p, v, model.BoundaryEps()) == Location::Boundary;
  }

  bool RunsInSheet(const SpecialPoint& edge) const {
    Array<int> ahead;
    model.GetIndependentSurfaceIndices(solid, p, edge.v, ahead);
    return std::abs(sheet->UnitNormal(p) * edge.v) <= directionEps && ahead.Contains(edge.s1) &&
           ahead.Contains(edge.s2) && CountFaces(edge.v) >= 2;
  }

  /// The surfaces along t in which, to first order, the boundary goes on to one side at least.
  int CountFaces(const Vec3d& t) const {
    int count = 0;
    for (const int k : surfaces.Indices()) {
      const Vec3d normal = SurfaceAt(k).Gradient(p).Normalized();
      if (std::abs(t * normal) > directionEps) continue;
      const Vec3d tilt = faceTilt * Cross(normal, t);
      if (RunsOnBoundary(t + tilt) || RunsOnBoundary(t - tilt)) ++count;
    }
    return count;
  }

  /// Whether two different faces meet at the curve a little further on. The first order cannot
  /// tell an edge from a curve that is tangent to it, nor a face from one that cancels.
  bool DividesFaces(const SpecialPoint& edge, double distance) const {
    const Point3d q = PointAhead(model, edge, distance);
    const Vec3d t = EdgeTangent(*model.GetSurface(edge.s1), *model.GetSurface(edge.s2), q);
    const Array<FaceAtEdge> faces = probe.FacesAt(q, t, distance);
    return std::any_of(faces.begin(), faces.end(), [&](const FaceAtEdge& face) {
      return face.surface != faces[1].surface || face.side != faces[1].side;
    });
  }

  const CsgModel& model;
  const Surface* const sheet;  ///< The entry's surface, if it has one.
  const Solid& solid;
  const Point3d p;
  const FaceProbe probe;
  Array<int> surfaces;
  double probeDistance;
};

/// Merges the edges that several entries, or several pairs of surfaces, have in common.
class SpecialPointList {
public:
  explicit SpecialPointList(const CsgModel& csgModel)
      : model(csgModel), grid(100 * model.BoundaryEps()) {}

  void Add(const SpecialPoint& edge, int candidate) {
    int number = 0;
    grid.ForEachNear(edge.p, model.BoundaryEps(), [&](int i, const Point3d& /*position*/) {
      if ((number == 0 || i < number) && AreAlike(model, points[i], edge) &&
          edge.RunsAlong(model, points[i].s1, points[i].s2)) {
        number = i;
      }
    });
    if (number == 0) {
      number = points.Append(edge);
      candidateOf.Append(candidate);
      grid.Insert(edge.p, number);
    }
    const bool unconditional = points[number].unconditional || edge.unconditional;
    points[number] = edge;
    points[number].unconditional = unconditional;
    *debugOut << "spi = " << number << " uncond = " << unconditional << " t = " << edge.v << '\n';
  }

  /// Where one edge must end, all must; and so they must where edges of two entries cross.
  Array<SpecialPoint> Finish(int candidateCount) {
    Array<int> edgeCount(candidateCount);
    Array<int> isVertex(candidateCount);
    for (const int i : points.Indices()) {
      if (++edgeCount[candidateOf[i]] > 2 || points[i].unconditional) isVertex[candidateOf[i]] = 1;
    }
    for (const int i : points.Indices()) points[i].unconditional = isVertex[candidateOf[i]] != 0;
    return points;
  }

private:
  const CsgModel& model;
  Array<SpecialPoint> points;
  Array<int> candidateOf;
  PointGrid grid;
};

/// For each candidate, the distance within which there is no other.
Array<double> Clearances(const Array<Point3d>& candidates, double scale) {
  const double largestClearance = largestOrdinaryClearance * scale;
  PointGrid grid(10 * largestClearance);
  for (const int i : candidates.Indices()) grid.Insert(candidates[i], i);
  Array<double> clearances;
  clearances.Assign(candidates.Size(), largestClearance);
  for (const int i : candidates.Indices()) {
    grid.ForEachNear(candidates[i], largestClearance, [&](int j, const Point3d& p) {
      if (j != i) clearances[i] = std::min(clearances[i], Dist(p, candidates[i]));
    });
  }
  return clearances;
}

bool IsUserPoint(const CsgModel& model, const Point3d& p) {
  return std::any_of(model.userPoints.begin(), model.userPoints.end(), [&](const Point3d& q) {
    return Dist(p, q) < userPointDistance * model.LengthScale();
  });
}

}  // namespace

bool SpecialPoint::RunsAlong(const CsgModel& model, int a, int b) const {
  if (HasSurfaces(a, b)) return true;
  const double distance = PartingDistance(model, {s1, s2, a, b}, p);
  const Point3d q = PointAhead(model, *this, distance);
  const double tolerance = std::max(model.BoundaryEps(), sameDirection * distance);
  return std::abs(DistanceEstimate(*model.GetSurface(a), q)) < tolerance &&
         std::abs(DistanceEstimate(*model.GetSurface(b), q)) < tolerance;
}

std::ostream& operator<<(std::ostream& out, const SpecialPoint& point) {
  return out << "p = " << point.p << "   v = " << point.v << " s1/s2 = " << point.s1 << '/'
             << point.s2;
}

Array<SpecialPoint> AnalyzeSpecialPoints(const CsgModel& model, const Array<Point3d>& candidates) {
  *debugOut << "AnalyzeSpecialPoints\n";
  const Array<double> clearances = Clearances(candidates, model.LengthScale());
  SpecialPointList list(model);
  for (int number = 1; number <= model.GetNTopLevelEntries(); ++number) {
    *debugOut << "main solid " << number << '\n';
    const TopLevelEntry& entry = model.GetTopLevelEntry(number);
    for (int i = 1; i <= candidates.Size() && !StopRequested(); ++i) {
      const Point3d& p = candidates[i];
      *debugOut << "Point " << p << '\n';
      const SubSolid tangential = entry.solid->TangentialSolid(p, model.BoundaryEps());
      if (!tangential) continue;
      for (SpecialPoint edge : PointAnalysis(model, entry, *tangential, p, clearances[i]).Run()) {
        edge.unconditional = edge.unconditional || IsUserPoint(model, p);
        list.Add(edge, i);
      }
    }
  }
  return list.Finish(candidates.Size());
}

}  // namespace kelmor
