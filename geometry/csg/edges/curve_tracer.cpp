#include "geometry/csg/edges/curve_tracer.h"

#include <algorithm>
#include <cmath>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "geometry/csg/analysis/extent.h"
#include "geometry/csg/analysis/surface_intersection.h"
#include "geometry/csg/edges/open_points.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {

namespace {

constexpr double stepPerMeshSize = 0.1;
// The curve's departure from the tangent, per step length: at most, and to double the step.
constexpr double largestDeparture = 0.1;
constexpr double slightDeparture = 0.01;

constexpr int mostSteps = 2'000'000;
// Lengths for a model of ordinary size, taken times its `CsgModel::LengthScale`.
constexpr double shortestStep = 1e-10;

// An end is looked for so many steps ahead and aside, and so far from the opposite direction.
constexpr double endReach = 1.5;
constexpr double endAside = 0.2;
constexpr double endTurn = 0.4;
// It must then lie on this very curve.
constexpr double endOnCurve = 1e-5;
constexpr double endAlongCurve = 1e-4;

class CurveTracer {
public:
  CurveTracer(const CsgModel& csgModel, const OpenPoints& openPoints, int startNumber,
              double largestSize, const Mesh& sizedMesh)
      : model(csgModel),
        open(openPoints),
        start(startNumber),
        s1(*model.GetSurface(open[start].s1)),
        s2(*model.GetSurface(open[start].s2)),
        h(largestSize),
        mesh(sizedMesh),
        farDistance(FarDistance(model)),
        scale(model.LengthScale()),
        p(open[start].p),
        t(open[start].v),
        curve{open[start].s1, open[start].s2, {p}, {0.0}} {}

  TracedCurve Run() {
    *debugOut << "start edge: p = " << p << ", t = " << t << '\n';
    double size = LocalSize(p);
    step = stepPerMeshSize * size;
    while (curve.end == 0 && !StopRequested()) {
      // Without a size to go by, a step must still not lose the edge's end in its rounding.
      step = std::min({step, stepPerMeshSize * size, farDistance});
      const std::optional<Point3d> next = Advance();
      if (!next || ComesFullCircle(*next)) {
        PrintWarning("Give up line");
        break;
      }
      size = LocalSize(*next);
      curve.parameters.Append(curve.parameters.Last() + Dist(p, *next) / size);
      curve.points.Append(*next);
      p = *next;
      t = TangentAt(p);
    }
    return std::move(curve);
  }

private:
  double LocalSize(const Point3d& q) const {
    const double size = std::min(s1.LocalMeshSize(q, h), s2.LocalMeshSize(q, h));
    return meshingParameters.localh ? std::min(size, mesh.GetH(q)) : size;
  }

  /// The tangent that continues the present direction.
  Vec3d TangentAt(const Point3d& q) const {
    const Vec3d tangent = EdgeTangent(s1, s2, q);
    return tangent * t < 0 ? -tangent : tangent;
  }

  /// The next point, which may be the end; nothing when the line must be given up.
  std::optional<Point3d> Advance() {
    const bool inRange = std::abs(p.x) + std::abs(p.y) + std::abs(p.z) <= farDistance;
    if (!inRange || curve.points.Size() > mostSteps || t.Length2() == 0) return std::nullopt;

    for (; step >= shortestStep * scale; step /= 2) {
      const Point3d ahead = p + step * t;
      Point3d next = ahead;
      ProjectToEdge(s1, s2, next);
      const double departure = Dist(next, ahead);
      const bool follows = departure <= largestDeparture * step && KeepsDirection(next);

      // No step leads past a tip, so an end there does not wait for one.
      if (const int end = FindEnd(); end != 0 && (follows || IsTip(open[end].p))) {
        curve.end = end;
        return open[end].p;
      }
      if (!follows) continue;
      if (departure < slightDeparture * step) step *= 2;
      return next;
    }
    return std::nullopt;
  }

  /// Whether the step passes the start again, having found no end on the way round.
  bool ComesFullCircle(const Point3d& next) const {
    const SpecialPoint& first = open[start];
    return curve.end == 0 && curve.points.Size() > 2 && (first.p - p) * (next - first.p) >= 0 &&
           t * first.v > 0;
  }

  /// Guards against a step onto another branch that passes close by.
  bool KeepsDirection(const Point3d& next) const {
    return SurfacesTouch(s1, s2, next) || (TangentAt(next) - t).Length() < endTurn;
  }

  int FindEnd() {
    int end = 0;
    double nearest = endReach * step;
    open.Near(p, 2 * step, near);
    for (const int k : near) {
      const SpecialPoint& point = open[k];
      const Vec3d offset = point.p - p;
      const double ahead = offset * t;
      if (k != start && point.unconditional && ahead > 0 && ahead < nearest &&
          (offset - ahead * t).Length() < endAside * step && (t + point.v).Length() < endTurn &&
          EndsThisCurve(point)) {
        end = k;
        nearest = ahead;
      }
    }
    return end;
  }

  bool IsTip(const Point3d& q) const { return s1.IsTip(q) || s2.IsTip(q); }

  bool EndsThisCurve(const SpecialPoint& point) const {
    if (!point.RunsAlong(model, curve.s1, curve.s2)) return false;
    if (IsTip(point.p)) return true;
    if (std::abs(DistanceEstimate(s1, point.p)) > endOnCurve * scale ||
        std::abs(DistanceEstimate(s2, point.p)) > endOnCurve * scale) {
      return false;
    }
    return SurfacesTouch(s1, s2, point.p) ||
           (TangentAt(point.p) + point.v).Length() < endAlongCurve;
  }

  const CsgModel& model;
  const OpenPoints& open;
  const int start;
  const Surface& s1;
  const Surface& s2;
  const double h;
  const Mesh& mesh;
  const double farDistance;
  const double scale;

  Point3d p;
  Vec3d t;
  double step = 0;
  TracedCurve curve;
  Array<int> near;
};

}  // namespace

double TracedCurve::Length() const {
  double length = 0;
  for (int i = 2; i <= points.Size(); ++i) length += Dist(points[i - 1], points[i]);
  return length;
}

TracedCurve TraceCurve(const CsgModel& model, const OpenPoints& open, int start, double h,
                       const Mesh& mesh) {
  return CurveTracer(model, open, start, h, mesh).Run();
}

}  // namespace kelmor
