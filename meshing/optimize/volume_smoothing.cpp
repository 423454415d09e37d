#include <algorithm>
#include <cmath>

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "foundation/minimize/bfgs.h"
#include "mesh/mesh.h"
#include "meshing/optimize/element_badness.h"
#include "meshing/optimize/volume_objectives.h"
#include "meshing/optimize/volume_optimizer.h"

namespace kelmor {
namespace {

// From this badness on, a point has an element that is inverted or as good as flat.
constexpr double hopelessBadness = 1e10;
constexpr double badJacobian = 1;
constexpr int tracePrecision = 8;

BfgsOptions SmoothingOptions(double h) {
  return {.lineSearchLimit = 20, .iterationLimit = 20, .typicalValue = 1, .typicalCoordinate = h};
}

/// The mesh size sets the length of the minimiser's first step. A mesh without a size tree may
/// answer with the unlimited global size, from which no line search finds back; this bounds it.
double LargestSensibleSize(const Mesh& mesh) {
  if (mesh.meshSizeTree || mesh.points.Empty()) return mesh.globalH;
  return mesh.GetBox().Diameter() / std::cbrt(mesh.points.Size());
}

/// The inner points all of whose elements the objective can judge. Moving any other point could
/// turn an element inside out unnoticed.
template <typename CanJudge>
BitArray MovablePoints(const Mesh& mesh, CanJudge canJudge) {
  BitArray movable(mesh.points.Size());
  for (const int i : mesh.points.Indices()) {
    if (mesh.pointTypes[i] == PointType::Inner) movable.Set(i);
  }
  for (const Element& element : mesh.volumeElements) {
    if (element.IsDeleted() || canJudge(element)) continue;
    for (const int point : element.Points()) movable.Clear(point);
  }
  return movable;
}

bool HasJacobian(const Element& element) { return element.GetNIP() > 0; }

BitArray PointsOfBadJacobians(const Mesh& mesh) {
  BitArray bad(mesh.points.Size());
  for (const Element& element : mesh.volumeElements) {
    if (StopRequested()) break;
    if (element.IsDeleted() || element.CalcJacobianBadness(mesh.points) <= badJacobian) continue;
    for (const int point : element.Points()) bad.Set(point);
  }
  return bad;
}

/// Calls `smooth` for each chosen point in turn, and shows the progress.
template <typename Chosen, typename Smooth>
void SmoothPoints(Mesh& mesh, std::string_view task, Chosen chosen, Smooth smooth) {
  const TaskScope scope(task);
  debugOut->precision(tracePrecision);
  const int count = mesh.points.Size();
  for (const int i : mesh.points.Indices()) {
    if (!chosen(i)) continue;
    if (StopRequested()) break;
    SetStatusPercent(100.0 * i / count);
    if (count < 1000) {
      PrintDot('.');
    } else if (i % 10 == 0) {
      PrintDot('+');
    }
    smooth(i);
  }
  PrintDot('\n');
  mesh.RenewTimeStamp();
}

}  // namespace

void VolumeOptimizer::ImproveMesh(VolumeGoal goal) {
  *debugOut << "Improve Mesh2\n";
  PrintMessage(3, "ImproveMesh2");
  const bool report = goal == VolumeGoal::Quality;
  if (report) PrintTotalBadness(badness.Total());

  const BitArray movable = MovablePoints(mesh, [](const Element& e) { return e.IsTet(); });
  PointFunction function(mesh.points, mesh.volumeElements);
  Opti3FreeMinFunction objective(function);
  const double largestSize = LargestSensibleSize(mesh);
  Array<double> sizes;
  mesh.GetH(mesh.points, sizes);
  const auto smooth = [&](int point) {
    Point3d& position = mesh.points[point];
    function.h = std::min(sizes[point], largestSize);
    function.SetPoint(point);
    if (function.Value(position) >= hopelessBadness && !function.MovePointToInner()) return;

    objective.origin = position;
    Vector step(3);
    BfgsMinimize(step, objective, SmoothingOptions(function.h));
    const Point3d moved = position + ToVec3d(step);
    if (function.IsValid(moved)) position = moved;
  };
  SmoothPoints(
      mesh, "Smooth Mesh", [&](int point) { return movable.Test(point); }, smooth);

  if (report) PrintTotalBadness(badness.Total());
}

void VolumeOptimizer::ImproveMeshJacobian(VolumeGoal goal) {
  *debugOut << "Improve Mesh Jacobian\n";
  PrintMessage(3, "ImproveMesh Jacobian");

  const BitArray movable = MovablePoints(mesh, HasJacobian);
  const BitArray wanted = goal == VolumeGoal::BadJacobians ? PointsOfBadJacobians(mesh) : movable;
  JacobianPointFunction objective(mesh.points, mesh.volumeElements);
  const double largestSize = LargestSensibleSize(mesh);
  const auto chosen = [&](int point) { return movable.Test(point) && wanted.Test(point); };
  const auto smooth = [&](int point) {
    objective.SetPoint(point);
    Vector step(3);
    if (objective.Func(step) >= hopelessBadness) {
      OutputMessage("el not ok\n");
      return;
    }
    const double h = std::min(mesh.GetH(mesh.points[point]), largestSize);
    BfgsMinimize(step, objective, SmoothingOptions(h));
    mesh.points[point] += ToVec3d(step);
  };
  SmoothPoints(mesh, "Smooth Mesh Jacobian", chosen, smooth);
}

}  // namespace kelmor
