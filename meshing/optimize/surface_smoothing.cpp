#include <algorithm>
#include <cmath>

#include "foundation/geometry/length_scale.h"
#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/minimize/bfgs.h"
#include "mesh/meshing_parameters.h"
#include "meshing/optimize/mesh_optimize_2d.h"
#include "meshing/optimize/surface_objectives.h"
#include "meshing/optimize/surface_patch.h"

namespace kelmor {
namespace {

// A few steps are enough: the neighbours move next, and the pass is repeated.
constexpr BfgsOptions fewSteps{
    .lineSearchLimit = 8, .iterationLimit = 5, .typicalValue = 1, .typicalCoordinate = 1};
constexpr double gradientTolerance = 1e-6;

// The first trial step is (typical coordinate)² times the gradient at the start long, about
// (typical coordinate)² / (element size), and each further one can take a factor of ten off it.
// Much further from the elements' size, none would land among them.
constexpr double mostElementsPerTypicalCoordinate = 100;
// A badly shaped element at the point makes the gradient many times one over the element size.
// Trials that reach far beyond the elements turn elements over, where the objective is flat but
// for its penalties, and the search ends wherever its trials run out, as the least change of the
// input decides. So the first step reaches at most this many times as far as the elements.
constexpr double mostReachesInTheFirstStep = 1000;

constexpr double sizeWithoutLocalH = 10;
constexpr int placementTrials = 5;

// A larger mesh gets one "+" for this many points in place of a dot for each.
constexpr int mostPointsForDots = 1000;
constexpr int pointsPerPlus = 10;

/// `scale` is the factor of the mesh's fixed lengths (LengthScale): the typical coordinate is
/// such a length, and falls to the elements' size only in a small mesh or at a steep start.
///
/// Nor does it stay below the elements' size, as a fixed length would among large elements (a
/// planar geometry thousands of units across, or any at coordinates of millions). The curvature
/// that the search starts from would be the square of their ratio too steep: the few steps would
/// end short of the minimum, wherever their trials happened to lead, and each pass would carry a
/// small change of the input further, until copies of one shape at a hair's difference in scale
/// got unlike meshes.
BfgsOptions OptionsFor(const SurfaceSmoothingState& state, const MinFunction& objective,
                       double scale) {
  double reach2 = 0;
  for (const Point2d& p : state.planePoints) reach2 = std::max(reach2, Dist2(p, Point2d()));
  const double reach = std::sqrt(reach2);
  BfgsOptions options = fewSteps;
  options.typicalCoordinate *= std::max(scale, reach);
  if (const double limit = mostElementsPerTypicalCoordinate * reach; limit > 0) {
    options.typicalCoordinate = std::min(options.typicalCoordinate, limit);
  }
  Vector gradient(2);
  objective.FuncGrad(Vector(2), gradient);
  if (const double steepness = gradient.EuclideanNorm(); steepness > 0 && reach > 0) {
    const double limit =
        std::sqrt(mostReachesInTheFirstStep * reach * options.typicalValue / steepness);
    options.typicalCoordinate = std::min(options.typicalCoordinate, limit);
  }
  return options;
}

class SurfaceSmoother {
public:
  SurfaceSmoother(MeshOptimize2d& passOptimizer, Mesh& smoothedMesh, const SurfacePatch& passPatch)
      : optimizer(passOptimizer), mesh(smoothedMesh), patch(passPatch), state{passOptimizer} {}

  void SmoothAll();

private:
  bool IsFree(int point) const;
  void GatherSurroundings(int point);
  void FindSizes(std::span<const int> elements);
  double Facing(const SurfaceElement& element, int point, const Point3d& p) const;
  bool TurnsOver(int point, const Point3d& p) const;
  void MoveOnSurface(int point, const Vector& move);

  MeshOptimize2d& optimizer;
  Mesh& mesh;
  const SurfacePatch& patch;
  SurfaceSmoothingState state;
  // Of the elements around the point under way.
  Array<Point3d> centres;
  Array<double> sizes;
};

void SurfaceSmoother::SmoothAll() {
  const Opti2SurfaceMinFunction forTriangles(state);
  const Opti2SurfaceMinFunctionJacobian forQuads(state);
  const MinFunction& objective =
      mesh.PureTrigMesh(0) ? static_cast<const MinFunction&>(forTriangles) : forQuads;
  const bool large = mesh.points.Size() > mostPointsForDots;
  const double scale = LengthScale(mesh.GetBox().Diameter());

  Array<int> points = patch.Points();
  points.DeleteIf([this](int point) { return !IsFree(point); });
  std::ranges::sort(points);
  for (const int i : points.Indices()) {
    if (StopRequested()) return;
    if (optimizer.showProgress && (!large || i % pointsPerPlus == 0)) PrintDot(large ? '+' : '.');

    GatherSurroundings(points[i]);
    Vector move(2);
    BfgsMinimize(move, objective, OptionsFor(state, objective, scale), gradientTolerance);
    MoveOnSurface(points[i], move);
  }
}

bool SurfaceSmoother::IsFree(int point) const {
  // Moving a node of a second-order element would leave its other nodes behind.
  const auto isCurved = [this](int number) { return mesh.surfaceElements[number].np > 4; };
  return mesh.pointTypes[point] == PointType::Surface &&
         (patch.HasOnlyTriangles() || std::ranges::none_of(patch.ElementsAt(point), isCurved));
}

void SurfaceSmoother::GatherSurroundings(int point) {
  const std::span<const int> around = patch.ElementsAt(point);
  const Point3d& p = mesh.points[point];
  const SurfaceElement& first = mesh.surfaceElements[around.front()];
  optimizer.SelectChart(p, first.GeomInfo(NodeOf(first, point)));

  state.surfaceNumber = mesh.SurfaceOfFace(mesh.surfaceElements[around.back()].index);
  state.Reset(p, optimizer.GetNormal(state.surfaceNumber, p));
  FindSizes(around);
  for (const int i : sizes.Indices()) {
    const SurfaceElement& element = mesh.surfaceElements[around[i - 1]];
    // Round the tip of a slender cone the elements at a point wrap round the axis, and those
    // beyond a quarter turn face against the tangent plane's normal, though outwards in space. The
    // objective would add its penalty for each of them wherever the point went, and fall only in
    // steps where a move turned another one over or back; the search would stop on any of these
    // steps, as the least change of the input decided. The point is weighed against the elements
    // that the plane shows upright, and TurnsOver keeps them so.
    if (Facing(element, point, p) <= 0) continue;
    state.AddElement(element, NodeOf(element, point), mesh.points, sizes[i]);
  }
}

void SurfaceSmoother::FindSizes(std::span<const int> elements) {
  if (!meshingParameters.localh || optimizer.metricWeight <= 0) {
    return sizes.Assign(static_cast<int>(elements.size()), sizeWithoutLocalH);
  }
  centres.Clear();
  for (const int number : elements) {
    const auto corner = [&](int i) { return mesh.points[mesh.surfaceElements[number].PNum(i)]; };
    centres.Append(Center(corner(1), corner(2), corner(3)));
  }
  mesh.GetH(centres, sizes);
}

/// How far the element at the point faces along the surface's normal, with the point at `p`.
double SurfaceSmoother::Facing(const SurfaceElement& element, int point, const Point3d& p) const {
  const auto corner = [&](int k) -> const Point3d& {
    return element.PNum(k) == point ? p : mesh.points[element.PNum(k)];
  };
  return Cross(corner(2) - corner(1), corner(3) - corner(1)) * state.normal;
}

/// Whether an element at the point that faces along the surface's normal would face against it
/// with the point at `p`. The objective sees the elements in the tangent plane, where a star that
/// wraps round a slender tip overlaps itself: an element that the plane shows turned over may face
/// outwards in space, and one that the plane shows upright may fold back over its neighbour.
bool SurfaceSmoother::TurnsOver(int point, const Point3d& p) const {
  return std::ranges::any_of(patch.ElementsAt(point), [&](int number) {
    const SurfaceElement& element = mesh.surfaceElements[number];
    return Facing(element, point, mesh.points[point]) > 0 && Facing(element, point, p) <= 0;
  });
}

/// Makes as much of the move as the geometry accepts and as turns no element at the point over,
/// halving it at each refusal.
void SurfaceSmoother::MoveOnSurface(int point, const Vector& move) {
  double share = 1;
  for (int trial = 0; trial < placementTrials; ++trial, share /= 2) {
    Point3d p = state.InTangentPlane(share * move[1], share * move[2]);
    optimizer.ProjectPoint(state.surfaceNumber, p);
    const std::optional<int> geomInfo = IsFinite(p) ? optimizer.CalcPointGeomInfo(p) : std::nullopt;
    if (!geomInfo || TurnsOver(point, p)) continue;

    mesh.points[point] = p;
    for (const int number : patch.ElementsAt(point)) {
      SurfaceElement& element = mesh.surfaceElements[number];
      element.GeomInfo(NodeOf(element, point)) = *geomInfo;
    }
    return;
  }
}

}  // namespace

void MeshOptimize2d::SmoothMesh(Mesh& mesh) {
  *debugOut << "before smoothing:\n";
  PrintMessage(3, "Smooth Mesh");
  PassIndex index(mesh, surfaceIndex);
  const SurfacePatch patch = SurfacePatch::OfFace(mesh, *index, faceIndex);
  SurfaceSmoother(*this, mesh, patch).SmoothAll();
  PrintDot('\n');
  *debugOut << "after smoothing:\n";
  mesh.RenewTimeStamp();
}

}  // namespace kelmor
