#include "refinement/boundary_blend.h"

#include <algorithm>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

// Below this share of its way, a point may as well stay where it was.
constexpr double shortestStep = 0.1;

std::span<const int> NodesOf(const Mesh& mesh, int element) {
  if (mesh.dimension == 2) return mesh.surfaceElements[element].Points();
  return mesh.volumeElements[element].Points();
}

/// The spoiled ones of the elements at these points.
Array<int> SpoiledAt(const BitArray& points, const Mesh& mesh,
                     const std::function<bool(int)>& isSpoiled) {
  const int count = mesh.dimension == 2 ? mesh.surfaceElements.Size() : mesh.volumeElements.Size();
  Array<int> spoiled;
  for (int element = 1; element <= count; ++element) {
    JobPause::Offer();
    const auto nodes = NodesOf(mesh, element);
    const auto chosen = [&](int point) { return points.Test(point); };
    if (std::any_of(nodes.begin(), nodes.end(), chosen) && isSpoiled(element)) {
      spoiled.Append(element);
    }
  }
  return spoiled;
}

}  // namespace

BoundaryBlend::BoundaryBlend(Mesh& target, const Array<IndexPair>& parents)
    : mesh(target),
      should(mesh.points),
      can(mesh.points),
      boundary(mesh.points.Size()),
      partners(mesh.GetIdentificationPairs(0)) {
  for (const int point : parents.Indices()) {
    const auto [a, b] = parents[point];
    if (a != 0) can[point] = Center(can[a], can[b]);
  }
  for (const SurfaceElement& element : mesh.surfaceElements) {
    for (const int point : element.Points()) boundary.Set(point);
  }
}

void BoundaryBlend::Place(double lambda) {
  for (const int point : mesh.points.Indices()) Place(point, lambda);
  mesh.RenewTimeStamp();
}

void BoundaryBlend::Place(int point, double lambda) {
  // Both ends are reached exactly: one is on the geometry, and the other may be only just valid.
  const bool stays = lambda == 0 || !IsOnBoundary(point);
  mesh.points[point] =
      stays ? can[point] : should[point] + (1 - lambda) * (can[point] - should[point]);
}

std::optional<int> BoundaryBlend::PlaceWherePossible(const std::function<bool(int)>& isSpoiled) {
  Place(1);
  Array<double> lambdas(mesh.points.Size());
  std::fill(lambdas.begin(), lambdas.end(), 1);
  BitArray moved(mesh.points.Size());
  moved.SetAll();

  for (Array<int> spoiled; !(spoiled = SpoiledAt(moved, mesh, isSpoiled)).Empty();) {
    moved.ClearAll();
    for (const int element : spoiled) {
      const auto nodes = NodesOf(mesh, element);
      if (TakeBack(nodes, lambdas, moved)) continue;
      PrintError("the element at ", mesh.points[nodes[0]], " is invalid wherever the boundary is");
      return std::nullopt;
    }
    MatchPartners(lambdas, moved);
    mesh.RenewTimeStamp();
  }
  return std::count_if(lambdas.begin(), lambdas.end(), [](double lambda) { return lambda < 1; });
}

/// Moves each node at most once in a sweep. Returns whether any has moved, be it for a neighbour.
bool BoundaryBlend::TakeBack(std::span<const int> nodes, Array<double>& lambdas, BitArray& moved) {
  bool any = false;
  for (const int point : nodes) {
    double& lambda = lambdas[point];
    if (!moved.Test(point) && IsOnBoundary(point) && mesh.points[point] != can[point]) {
      lambda = lambda / 2 < shortestStep ? 0 : lambda / 2;
      Place(point, lambda);
      moved.Set(point);
    }
    any = any || moved.Test(point);
  }
  return any;
}

/// A pair whose points have gone back unequally is set to the shorter way, until all pairs, also
/// those in chains across several identifications, agree.
void BoundaryBlend::MatchPartners(Array<double>& lambdas, BitArray& moved) {
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto [a, b] : partners) {
      if (lambdas[a] == lambdas[b]) continue;
      const int ahead = lambdas[a] > lambdas[b] ? a : b;
      lambdas[ahead] = std::min(lambdas[a], lambdas[b]);
      Place(ahead, lambdas[ahead]);
      moved.Set(ahead);
      changed = true;
    }
  }
}

}  // namespace kelmor
