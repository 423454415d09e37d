/*
 * Finds the element that contains a point, and the point's coordinates in that element's reference
 * shape. In two dimensions the surface elements are tried in turn. In three, GetElementOfPoint
 * collects candidates from the search tree, or takes all elements if the tree is out of date, and
 * VolumeLocator tests each. BuildElementSearchTree ties the tree to the mesh's time stamp, so a
 * changed stamp retires it.
 */
#include <numeric>

#include "foundation/geometry/small_solvers.h"
#include "foundation/messages/sync_lock.h"
#include "foundation/search/search_tree.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

// In local coordinates: a point on a face belongs to the element in spite of rounding.
constexpr double insideTolerance = 1e-6;

// In diameters of the mesh.
constexpr double treeMargin = 1.01;

// Accepts a coordinate of -5e-7 but not one of -2e-6; the sum may exceed 1 by as much.
bool IsInUnitSimplex(double x, double y, double z) {
  return std::min({x, y, z}) >= -insideTolerance && x + y + z <= 1 + insideTolerance;
}

std::optional<PointLocation> LocateInPlane(const Mesh& mesh, const Point3d& p) {
  for (const int i : mesh.surfaceElements.Indices()) {
    const SurfaceElement& element = mesh.surfaceElements[i];
    if (element.IsDeleted()) continue;
    const Point3d& origin = mesh.points[element.PNum(1)];
    // Solves for p as origin + x * edge 1-2 + y * edge 1-3, with the z axis as third column to
    // make the system square. For the triangle (0,0), (2,0), (0,2) and p = (0.5, 1), x is 0.25 and
    // y is 0.5, so p is inside.
    const std::optional<Vec3d> local =
        SolveLinearSystem(mesh.points[element.PNum(2)] - origin,
                          mesh.points[element.PNum(3)] - origin, Vec3d(0, 0, 1), p - origin);
    if (local && IsInUnitSimplex(local->x, local->y, 0)) return PointLocation{i, Point3d(*local)};
  }
  return std::nullopt;
}

/// Finds a point's coordinates in the reference element through the split into tetrahedra.
class VolumeLocator {
public:
  explicit VolumeLocator(const Array<Point3d>& meshPoints) : points(meshPoints) {}

  std::optional<Point3d> Locate(const Element& element, const Point3d& p) {
    element.GetTetsLocal(localTets);
    for (const Element& tet : localTets) {
      // A piece numbers its corners within the element, so two lookups lead to the mesh point.
      const auto corner = [&](int k) { return points[element.PNum(tet.PNum(k))]; };
      Box3d box(corner(1), corner(2), corner(3));
      box.AddPoint(corner(4));
      if (!box.Contains(p)) continue;

      const std::optional<Vec3d> weights = SolveLinearSystem(
          corner(2) - corner(1), corner(3) - corner(1), corner(4) - corner(1), p - corner(1));
      if (!weights || !IsInUnitSimplex(weights->x, weights->y, weights->z)) continue;

      element.GetNodesLocal(nodes);
      const Point3d origin = nodes[tet.PNum(1)];
      Point3d local = origin;
      // The weights found in space are applied to the same corners in the reference element: 0.25
      // each gives the centroid of the piece.
      for (int k = 1; k <= 3; ++k) local += weights->X(k) * (nodes[tet.PNum(k + 1)] - origin);
      return local;
    }
    return std::nullopt;
  }

private:
  const Array<Point3d>& points;
  Array<Element> localTets;
  Array<Point3d> nodes;
};

}  // namespace

void Mesh::BuildElementSearchTree() {
  if (elementTreeStamp == timeStamp) return;
  const SyncLock lock(mutex);
  // Stamped before the early return, so that a mesh without volume elements is not examined again
  // until it changes.
  elementTreeStamp = timeStamp;
  elementTree.reset();

  Box3d domain = Box3d::Empty();
  for (const Element& element : volumeElements) {
    if (element.IsDeleted()) continue;
    for (const int point : element.Points()) domain.AddPoint(points[point]);
  }
  if (domain.IsEmpty()) return;
  domain.Increase(treeMargin * domain.Diameter());

  const auto tree = std::make_shared<BoxSearchTree>(domain);
  for (const int i : volumeElements.Indices()) {
    if (!volumeElements[i].IsDeleted()) tree->Insert(BoxOfNodes(volumeElements[i], points), i);
  }
  elementTree = tree;
}

std::optional<PointLocation> Mesh::GetElementOfPoint(const Point3d& p) const {
  if (dimension == 2) return LocateInPlane(*this, p);

  Array<int> candidates;
  // The tree only narrows the search. Without a current one, the numbers from 1 up are all tried,
  // so building it first is optional.
  if (elementTree && elementTreeStamp == timeStamp) {
    elementTree->GetIntersecting(Box3d(p), candidates);
  } else {
    candidates.SetSize(volumeElements.Size());
    std::iota(candidates.begin(), candidates.end(), 1);
  }

  VolumeLocator locator(points);
  for (const int i : candidates) {
    if (volumeElements[i].IsDeleted()) continue;
    if (const auto local = locator.Locate(volumeElements[i], p)) return PointLocation{i, *local};
  }
  return std::nullopt;
}

}  // namespace kelmor
