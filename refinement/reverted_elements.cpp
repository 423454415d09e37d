#include "refinement/reverted_elements.h"

#include <algorithm>

#include "foundation/messages/messages.h"
#include "meshing/optimize/volume_optimizer.h"
#include "refinement/boundary_blend.h"

namespace kelmor {
namespace {

constexpr int mostSteps = 10;
constexpr int smoothedLayers = 3;
// The share of its volume that an element keeps when the boundary cannot go all the way.
constexpr double keptVolume = 0.25;

/// Sets `flags.bad` on just the inverted tetrahedra, and returns their number.
int FlagReverted(Mesh& mesh) {
  int count = 0;
  for (Element& element : mesh.volumeElements) {
    element.flags.bad = element.IsTet() && element.CalcVolume(mesh.points) <= 0;
    count += element.flags.bad;
  }
  return count;
}

void TraceReverted(const Mesh& mesh) {
  for (const Element& element : mesh.volumeElements) {
    if (!element.flags.bad) continue;
    *debugOut << "wrong el: ";
    for (const int point : element.Points()) *debugOut << point << ' ';
    *debugOut << '\n';
  }
}

BitArray PointsNearReverted(const Mesh& mesh) {
  BitArray near(mesh.points.Size());
  const auto markWhere = [&](auto chosen) {
    for (const Element& element : mesh.volumeElements) {
      if (!chosen(element)) continue;
      for (const int point : element.Points()) near.Set(point);
    }
  };
  markWhere([](const Element& element) { return element.flags.bad; });
  for (int layer = 0; layer < smoothedLayers; ++layer) {
    markWhere([&](const Element& element) {
      const auto points = element.Points();
      return std::any_of(points.begin(), points.end(), [&](int point) { return near.Test(point); });
    });
  }
  return near;
}

void TraceZone(const Mesh& mesh, const BitArray& zone) {
  *debugOut << "smooth points: \n";
  for (const int point : mesh.points.Indices()) {
    if (zone.Test(point)) *debugOut << "p " << point << '\n';
  }
  *debugOut << "surf points: \n";
  for (const SurfaceElement& element : mesh.surfaceElements) {
    for (const int point : element.Points().first(3)) *debugOut << point << '\n';
  }
}

void SmoothWithin(BitArray zone, Mesh& mesh) {
  mesh.BuildSurfaceTables();
  zone.Invert();
  mesh.FixPoints(zone);
  VolumeOptimizer(mesh).ImproveMesh(VolumeGoal::SilentQuality);
}

/// Returns the number of elements that are still inverted.
int SmoothAroundReverted(Mesh& mesh) {
  FlagReverted(mesh);
  const BitArray zone = PointsNearReverted(mesh);
  TraceZone(mesh, zone);
  SmoothWithin(zone, mesh);

  const int count = FlagReverted(mesh);
  TraceReverted(mesh);
  *messageOut << "wrongels = " << count << '\n';
  return count;
}

/// A valid mesh that falls short of the geometry in places is worth more than an inverted one on
/// it. Returns the number of elements that are inverted all the same.
int StopShortOfGeometry(Mesh& mesh, BoundaryBlend& blend) {
  blend.Place(1);
  FlagReverted(mesh);
  const BitArray zone = PointsNearReverted(mesh);
  blend.Place(0);
  if (const int reverted = FlagReverted(mesh); reverted > 0) return reverted;

  const auto volume = [&](int i) { return mesh.volumeElements[i].CalcVolume(mesh.points); };
  Array<double> least;
  for (const int i : mesh.volumeElements.Indices()) least.Append(keptVolume * volume(i));
  const auto squashed = [&](int i) {
    return mesh.volumeElements[i].IsTet() && volume(i) < least[i];
  };

  std::optional<int> held = blend.PlaceWherePossible(squashed);
  for (int step = 0; step < mostSteps && held > 0; ++step) {
    SmoothWithin(zone, mesh);
    blend.Accept();
    for (const int i : least.Indices()) least[i] = std::min(least[i], volume(i));
    held = blend.PlaceWherePossible(squashed);
  }
  if (held > 0) PrintWarning(*held, " new points stay off the geometry, to keep the mesh valid");
  return FlagReverted(mesh);
}

bool CheckPlanarOrientation(const Mesh& mesh) {
  for (const SurfaceElement& element : mesh.surfaceElements) {
    const Point3d& p = mesh.points[element.PNum(1)];
    const Vec3d normal = Cross(mesh.points[element.PNum(2)] - p, mesh.points[element.PNum(3)] - p);
    if (normal.z < 0) {
      PrintError("the refined mesh has an inverted element at ", p);
      return false;
    }
  }
  return true;
}

}  // namespace

bool RepairRevertedElements(Mesh& mesh, const SplitEdges& edges) {
  if (mesh.dimension == 2) return CheckPlanarOrientation(mesh);
  int reverted = FlagReverted(mesh);
  if (reverted == 0) return true;
  *messageOut << "WARNING: " << reverted << " with wrong orientation found\n";

  Array<IndexPair> parents;
  edges.EnterParents(parents);
  BoundaryBlend fromStraight(mesh, parents);
  BoundaryBlend blend = fromStraight;

  // Each success is the ground from which the next step tries the whole remaining way.
  double lambda = 1;
  bool arrived = false;
  for (int step = 0; step < mostSteps && !arrived; ++step) {
    *messageOut << "lam = " << lambda << '\n';
    blend.Place(lambda);
    reverted = SmoothAroundReverted(mesh);
    if (reverted == 0) blend.Accept();
    arrived = reverted == 0 && lambda == 1;
    lambda = reverted == 0 ? 1 : lambda / 2;
  }

  if (!arrived) {
    *errorOut << "WARNING: Sorry, reverted elements" << std::endl;
    // The steps have crept up to a state in which some element is all but flat, so start afresh.
    reverted = StopShortOfGeometry(mesh, fromStraight);
  }
  mesh.BuildSurfaceTables();
  return reverted == 0;
}

}  // namespace kelmor
