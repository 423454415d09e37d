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

constexpr double boundaryEps = 1e-6;
constexpr double userPointDistance = 1e-10;
// How far a direction is tilted off an edge into a face.
constexpr double faceTilt = 0.01;

// To see that an edge is one, it is followed for half this length, or half the way to a nearer
// candidate. Surfaces that touch must have parted by more than the tolerance of a point on them,
// which takes a part of their radius of curvature.
constexpr double largestClearance = 0.002;
constexpr double touchingProbeFraction = 0.01;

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
    model.GetIndependentSurfaceIndices(solid, Enlarged(Box3d(p), boundaryEps), surfaces);
  }

  Array<SpecialPoint> Run() {
    if (sheet && !surfaces.Contains(model.Representative(model.GetSurfaceNumber(*sheet))))
      return {};
    *debugOut << "Surfaces: ";
    for (const int number : surfaces) *debugOut << number << ' ';
    *debugOut << '\n';

    Array<SpecialPoint> edges = Directions();
    edges.DeleteIf([this](const SpecialPoint& edge) { return !IsEdge(edge); });
    return edges;
  }

private:
  const Surface& SurfaceAt(int k) const { return *model.GetSurface(surfaces[k]); }

  /// Both ways along the curve of every pair of surfaces.
  Array<SpecialPoint> Directions() {
    Array<SpecialPoint> directions;
    for (const int k : surfaces.Indices()) {
      for (int l = k + 1; l <= surfaces.Size(); ++l) {
        const Surface& s1 = SurfaceAt(k);
        const Surface& s2 = SurfaceAt(l);
        const bool touching = SurfacesTouch(s1, s2, p);
        const auto add = [&](const Vec3d& t) {
          for (const Vec3d& v : {t, -t}) {
            directions.Append({p, v, touching || surfaces.Size() >= 3, surfaces[k], surfaces[l]});
          }
        };
        if (!touching) {
          add(EdgeTangent(s1, s2, p));
          continue;
        }
        const double curvature = std::max(s1.CurvatureBoundNear(p, 0), s2.CurvatureBoundNear(p, 0));
        if (curvature > 0)
          probeDistance = std::max(probeDistance, touchingProbeFraction / curvature);
        if (const auto branches = BranchDirections(s1, s2, p)) {
          for (const Vec3d& t : *branches) add(t);
        } else {
          *errorOut << "AnalyzePoint: Surfaces degenerated\n";
        }
      }
    }
    return directions;
  }

  bool RunsOnBoundary(const Vec3d& v) const {
    return solid.ClassifyDirection(p, v, boundaryEps) == Location::Boundary;
  }

  bool IsEdge(const SpecialPoint& edge) const {
    return RunsOnBoundary(edge.v) && (sheet ? RunsInSheet(edge) : DividesFaces(edge));
  }

  bool RunsInSheet(const SpecialPoint& edge) const {
    Array<int> ahead;
    model.GetIndependentSurfaceIndices(solid, p, edge.v, ahead);
    return std::abs(sheet->UnitNormal(p) * edge.v) <= boundaryEps && ahead.Contains(edge.s1) &&
           ahead.Contains(edge.s2) && CountFaces(edge.v) >= 2;
  }

  /// The surfaces along t in which, to first order, the boundary goes on to one side at least.
  int CountFaces(const Vec3d& t) const {
    int count = 0;
    for (const int k : surfaces.Indices()) {
      const Vec3d normal = SurfaceAt(k).Gradient(p).Normalized();
      if (std::abs(t * normal) > boundaryEps) continue;
      const Vec3d tilt = faceTilt * Cross(normal, t);
      if (RunsOnBoundary(t + tilt) || RunsOnBoundary(t - tilt)) ++count;
    }
    return count;
  }

  /// Whether two different faces meet at the curve a little further on. The first order cannot
  /// tell an edge from a curve that is tangent to it, nor a face from one that cancels.
  bool DividesFaces(const SpecialPoint& edge) const {
    const Surface& s1 = *model.GetSurface(edge.s1);
    const Surface& s2 = *model.GetSurface(edge.s2);
    Point3d q = p + probeDistance * edge.v;
    ProjectToEdge(s1, s2, q);
    const Array<FaceAtEdge> faces = probe.FacesAt(q, EdgeTangent(s1, s2, q), probeDistance);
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
  void Add(const SpecialPoint& edge, int candidate) {
    int number = 0;
    grid.ForEachNear(edge.p, SpecialPoint::sameDistance, [&](int i, const Point3d& position) {
      if ((number == 0 || i < number) && Dist(position, edge.p) < SpecialPoint::sameDistance &&
          (points[i].v - edge.v).Length() < SpecialPoint::sameDistance) {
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
  Array<SpecialPoint> points;
  Array<int> candidateOf;
  PointGrid grid{10 * SpecialPoint::sameDistance};
};

/// For each candidate, the distance within which there is no other.
Array<double> Clearances(const Array<Point3d>& candidates) {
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
  return std::any_of(model.userPoints.begin(), model.userPoints.end(),
                     [&](const Point3d& q) { return Dist(p, q) < userPointDistance; });
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const SpecialPoint& point) {
  return out << "p = " << point.p << "   v = " << point.v << " s1/s2 = " << point.s1 << '/'
             << point.s2;
}

Array<SpecialPoint> AnalyzeSpecialPoints(const CsgModel& model, const Array<Point3d>& candidates) {
  *debugOut << "AnalyzeSpecialPoints\n";
  const Array<double> clearances = Clearances(candidates);
  SpecialPointList list;
  for (int number = 1; number <= model.GetNTopLevelEntries(); ++number) {
    *debugOut << "main solid " << number << '\n';
    const TopLevelEntry& entry = model.GetTopLevelEntry(number);
    for (int i = 1; i <= candidates.Size() && !StopRequested(); ++i) {
      const Point3d& p = candidates[i];
      *debugOut << "Point " << p << '\n';
      const SubSolid tangential = entry.solid->TangentialSolid(p);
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
