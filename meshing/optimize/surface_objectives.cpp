/*
 * Computes the badness of the elements around one surface point, and its gradient, as functions of
 * where that point goes. Reset sets up a frame at the point's start, then AddElement copies in
 * each element around it, and the objectives read this state at every evaluation. Two of them take
 * x as coordinates in the tangent plane, the third as a step along the first tangent that is then
 * projected to an edge.
 */
#include "meshing/optimize/surface_objectives.h"

#include <algorithm>

#include "meshing/optimize/mesh_optimize_2d.h"
#include "meshing/optimize/triangle_badness.h"

namespace kelmor {
namespace {

// A triangle whose angle at the moving point has a smaller sine counts as turned over.
constexpr double smallestSine = 1e-8;
constexpr double turnedOverBadness = 1e8;

}  // namespace

// Must come before AddElement, whose plane coordinates refer to this origin and these tangents.
// The first entry of both point lists is kept for the moving point.
void SurfaceSmoothingState::Reset(const Point3d& p, const Vec3d& surfaceNormal) {
  origin = p;
  normal = surfaceNormal;
  tangent1 = normal.GetNormal();
  tangent2 = Cross(normal, tangent1);
  neighbours.clear();
  points.Assign(1, origin);
  planePoints.Assign(1, {});
}

void SurfaceSmoothingState::AddElement(const SurfaceElement& element, int node,
                                       const Array<Point3d>& meshPoints, double size) {
  SurfaceElement local(element.np);
  local.PNum(node) = movingPoint;
  for (int i = 1; i <= element.np; ++i) {
    if (i == node) continue;
    const Point3d& p = meshPoints[element.PNum(i)];
    // Both lists grow together, so one local number serves for either. A corner shared by two
    // elements is entered twice: two triangles make five entries with the moving point.
    local.PNum(i) = points.Append(p);
    planePoints.Append({(p - origin) * tangent1, (p - origin) * tangent2});
  }
  neighbours.push_back({local, node, local.PNumMod(node + 1), local.PNumMod(node + 2), size});
}

double SurfaceObjective::Func(const Vector& x) const {
  Vector gradient(x.Length());
  return FuncGrad(x, gradient);
}

double Opti2SurfaceMinFunction::FuncGrad(const Vector& x, Vector& g) const {
  const Point2d p(x[1], x[2]);
  const Vec3d n = state.optimizer.GetNormal(state.surfaceNumber, state.InTangentPlane(p.x, p.y));
  const double tilt = n * state.normal;

  double badness = 0;
  Vec2d gradient;
  const std::size_t count = state.neighbours.size();
  for (std::size_t i = 0; i < count; i += 2) {
    const SurfaceSmoothingState::Neighbour& one = state.neighbours[i];
    // With an odd count the last neighbour is paired with itself and added once: of three, the
    // pairs are 0 with 1 and 2 with 2.
    const SurfaceSmoothingState::Neighbour& other = state.neighbours[std::min(i + 1, count - 1)];
    const Vec2dPair a(state.planePoints[one.next] - p, state.planePoints[other.next] - p);
    const Vec2dPair b(state.planePoints[one.afterNext] - p, state.planePoints[other.afterNext] - p);
    // A negative tilt, where the surface faces away from its normal at the start, reverses the
    // sign of the area. The test includes equality, so a side of zero length counts as turned over
    // too.
    const auto isTurnedOver = tilt * Cross(a, b) <= smallestSine * a.Length() * b.Length();
    const TrianglePair pair(a, b, state.optimizer.metricWeight, Double2{one.size, other.size});
    const auto add = [&](int k) {
      const auto triangle =
          isTurnedOver[k] ? BadnessWith<Vec2d>{turnedOverBadness, {}} : pair.Badness(k);
      badness += triangle.badness;
      gradient += triangle.derivative;
    };
    add(0);
    if (i + 1 < count) add(1);
  }

  // Only the part of the gradient that is tangent to the surface at the new place counts.
  const Vec2d nInPlane(n * state.tangent1, n * state.tangent2);
  gradient -= (gradient * nInPlane) * nInPlane;
  g[1] = gradient.x;
  g[2] = gradient.y;
  return badness;
}

double Opti2SurfaceMinFunctionJacobian::FuncGrad(const Vector& x, Vector& g) const {
  // The elements look up their corners by local number, so the trial position has to be in the
  // shared list before they are asked.
  state.planePoints[SurfaceSmoothingState::movingPoint] = {x[1], x[2]};
  double badness = 0;
  Vec2d gradient;
  for (const SurfaceSmoothingState::Neighbour& neighbour : state.neighbours) {
    const auto one = neighbour.element.CalcJacobianBadnessGrad(state.planePoints, neighbour.node);
    badness += one.badness;
    gradient += one.derivative;
  }
  g[1] = gradient.x;
  g[2] = gradient.y;
  return badness;
}

double Opti2EdgeMinFunction::FuncGrad(const Vector& x, Vector& g) const {
  MeshOptimize2d& optimizer = state.optimizer;
  Point3d p = state.InTangentPlane(x[1], 0);
  optimizer.ProjectPointToEdge(state.surfaceNumber, state.surfaceNumber2, p);

  double badness = 0;
  Vec3d gradient;
  for (const SurfaceSmoothingState::Neighbour& neighbour : state.neighbours) {
    const Vec3d a = state.points[neighbour.next] - p;
    const Vec3d b = state.points[neighbour.afterNext] - p;
    const Vec3d u = a.Normalized();
    // Flattens the triangle into axes along a and across it: a = (2, 0, 0) and b = (1, 3, 0)
    // become (2, 0) and (1, 3).
    const Vec3d v = (b - (b * u) * u).Normalized();
    const auto triangle = CalcTriangleBadness(Vec2d(u * a, 0), Vec2d(u * b, v * b),
                                              optimizer.metricWeight, neighbour.size);
    badness += triangle.badness;
    gradient += triangle.derivative.x * u + triangle.derivative.y * v;
  }

  const Vec3d normal1 = optimizer.GetNormal(state.surfaceNumber, p);
  const Vec3d normal2 = optimizer.GetNormal(state.surfaceNumber2, p);
  const Vec3d alongEdge = Cross(normal1, normal2).Normalized();
  // The slope along the edge, scaled by how much of a step in x[1] goes that way. The direction
  // enters twice, so its sign does not matter.
  g[1] = (gradient * alongEdge) * (state.tangent1 * alongEdge);
  return badness;
}

}  // namespace kelmor
