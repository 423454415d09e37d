#include <algorithm>
#include <array>
#include <numbers>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "meshing/optimize/mesh_optimize_2d.h"
#include "meshing/optimize/surface_patch.h"
#include "meshing/optimize/triangle_badness.h"

namespace kelmor {
namespace {

constexpr int idealInnerValence = 6;
// A boundary point ideally has as many triangles as there are entries up to its inner angle.
constexpr std::array<double, 8> idealValenceAngles{0, 1.481, 2.565, 3.627, 4.683, 5.736, 7, 9};
// A swap lowers the sum of the squared defects when its gain is above this, and keeps it when
// equal.
constexpr int neutralGain = 2;
constexpr int firstGainThreshold = 4;

// Cosine of the largest angle between a new triangle's normal and the surface's: 30 degrees.
constexpr double smallestNormalCosine = std::numbers::sqrt3 / 2;
// Twice a new triangle's area, over the squared length of the old edge.
constexpr double smallestRelativeArea = 1e-3;
// A swap on a symmetric diamond, whose diagonals are as long or whose two pairs of triangles are as
// bad but for rounding, would go one way in one copy of a surface and the other way in a copy
// scaled by a little. It is made only where it gains more than this share, as without rounding it
// would not be made at all.
constexpr double equalShare = 1e-9;

struct Corner {
  int point;
  int geomInfo;
};

Corner CornerOf(const SurfaceElement& element, int node) {
  const int wrapped = (node - 1) % 3 + 1;
  return {element.PNum(wrapped), element.GeomInfo(wrapped)};
}

void SetCorners(SurfaceElement& element, const std::array<Corner, 3>& corners) {
  for (int i = 0; i < 3; ++i) {
    element.pnum[i] = corners[i].point;
    element.geominfo[i] = corners[i].geomInfo;
  }
}

/// The triangles (from, to, left) and (to, from, right) at one edge.
struct Diamond {
  Corner from, to, left, right;
  int leftElement, rightElement;
};

/// Swaps the edges of one face of triangles. No triangle takes part in more than one swap, so the
/// patch stays right about those that are still candidates.
class EdgeSwapper {
public:
  EdgeSwapper(MeshOptimize2d& passOptimizer, Mesh& swappedMesh, const SurfaceIndex& surfaceIndex,
              const SurfacePatch& facePatch, int face)
      : optimizer(passOptimizer),
        mesh(swappedMesh),
        index(surfaceIndex),
        patch(facePatch),
        surface(swappedMesh.SurfaceOfFace(face)),
        defects(facePatch.Points().Size()) {}

  /// Whether it swapped any.
  bool Run(SwapCriterion criterion);

private:
  template <typename Criterion>
  void Sweep(Criterion isBetter);
  std::optional<Diamond> DiamondOpposite(int element, int node) const;
  void ComputeDefects();
  int& Defect(const Corner& corner) { return defects[patch.LocalNumber(corner.point)]; }
  bool EvensValences(const Diamond& diamond, int threshold);
  bool LowersBadness(const Diamond& diamond) const;
  bool FollowsSurface(const Diamond& diamond);
  void Swap(const Diamond& diamond);
  const Point3d& At(const Corner& corner) const { return mesh.points[corner.point]; }

  MeshOptimize2d& optimizer;
  Mesh& mesh;
  const SurfaceIndex& index;
  const SurfacePatch& patch;
  const int surface;
  Array<int> defects;  ///< Per patch point: its triangles, less the ideal number.
  IndexMap<int, bool> swapped;
};

bool EdgeSwapper::Run(SwapCriterion criterion) {
  if (criterion == SwapCriterion::Metric) {
    Sweep([&](const Diamond& diamond) { return LowersBadness(diamond); });
  } else {
    // Smaller gains get their turn only when no larger one is to be had.
    ComputeDefects();
    for (int gain = firstGainThreshold; gain >= neutralGain && swapped.Size() == 0; --gain) {
      Sweep([&](const Diamond& diamond) { return EvensValences(diamond, gain); });
    }
  }
  return swapped.Size() > 0;
}

template <typename Criterion>
void EdgeSwapper::Sweep(Criterion isBetter) {
  for (const int element : patch.Elements()) {
    if (StopRequested()) return;
    for (int node = 1; node <= 3 && !swapped.Used(element); ++node) {
      const std::optional<Diamond> diamond = DiamondOpposite(element, node);
      if (diamond && isBetter(*diamond) &&
          !index.IsBoundaryEdge(diamond->from.point, diamond->to.point) &&
          FollowsSurface(*diamond)) {
        Swap(*diamond);
      }
    }
  }
}

std::optional<Diamond> EdgeSwapper::DiamondOpposite(int element, int node) const {
  const SurfaceElement& triangle = mesh.surfaceElements[element];
  const Corner from = CornerOf(triangle, node + 1);
  const Corner to = CornerOf(triangle, node + 2);
  for (const int other : patch.ElementsAt(from.point)) {
    const SurfaceElement& neighbour = mesh.surfaceElements[other];
    const int toNode = NodeOf(neighbour, to.point);
    if (toNode != 0 && CornerOf(neighbour, toNode + 1).point == from.point &&
        !swapped.Used(other)) {
      return Diamond{from,    to,   CornerOf(triangle, node), CornerOf(neighbour, toNode + 2),
                     element, other};
    }
  }
  return std::nullopt;
}

void EdgeSwapper::ComputeDefects() {
  for (const int local : patch.Points().Indices()) {
    const int point = patch.Points()[local];
    const std::span<const int> around = patch.ElementsAt(point);
    int ideal = idealInnerValence;
    if (mesh.pointTypes[point] <= PointType::Edge) {
      double angle = 0;
      for (const int element : around) {
        const SurfaceElement& triangle = mesh.surfaceElements[element];
        const int node = NodeOf(triangle, point);
        angle += Angle(At(CornerOf(triangle, node + 1)) - mesh.points[point],
                       At(CornerOf(triangle, node + 2)) - mesh.points[point]);
      }
      ideal = static_cast<int>(
          std::ranges::count_if(idealValenceAngles, [&](double bound) { return bound <= angle; }));
    }
    defects[local] = static_cast<int>(around.size()) - ideal;
  }
}

bool EdgeSwapper::EvensValences(const Diamond& diamond, int threshold) {
  const int gain =
      Defect(diamond.from) + Defect(diamond.to) - Defect(diamond.left) - Defect(diamond.right);
  if (gain < threshold) return false;
  return gain > neutralGain || Dist2(At(diamond.from), At(diamond.to)) >
                                   (1 + equalShare) * Dist2(At(diamond.left), At(diamond.right));
}

bool EdgeSwapper::LowersBadness(const Diamond& diamond) const {
  const double weight = optimizer.metricWeight;
  const double h = weight > 0 ? mesh.GetH(Center(At(diamond.from), At(diamond.to))) : 1;
  const auto badness = [&](const Corner& a, const Corner& b, const Corner& c) {
    return CalcTriangleBadness(At(a), At(b), At(c), weight, h);
  };
  const auto& [from, to, left, right, leftElement, rightElement] = diamond;
  const double afterSwap = badness(left, right, to) + badness(right, left, from);
  return badness(to, from, right) + badness(from, to, left) >
         afterSwap + equalShare * std::max(1.0, afterSwap);
}

/// Whether the two new triangles are not flat, and face the way the surface does at the new edge.
bool EdgeSwapper::FollowsSurface(const Diamond& diamond) {
  const Point3d& left = At(diamond.left);
  const Point3d& right = At(diamond.right);
  std::array<Vec3d, 2> normals{Cross(left - right, At(diamond.from) - right),
                               Cross(right - left, At(diamond.to) - left)};
  const double smallest = smallestRelativeArea * Dist2(At(diamond.from), At(diamond.to));
  for (Vec3d& normal : normals) {
    if (!(normal.Length() > smallest)) return false;
    normal.Normalize();
  }
  for (const Corner& corner : {diamond.left, diamond.right}) {
    optimizer.SelectChart(At(corner), corner.geomInfo);
    const Vec3d surfaceNormal = optimizer.GetNormal(surface, At(corner)).Normalized();
    for (const Vec3d& normal : normals) {
      if (!(surfaceNormal * normal > smallestNormalCosine)) return false;
    }
  }
  return true;
}

void EdgeSwapper::Swap(const Diamond& diamond) {
  const auto& [from, to, left, right, leftElement, rightElement] = diamond;
  SetCorners(mesh.surfaceElements[leftElement], {from, right, left});
  SetCorners(mesh.surfaceElements[rightElement], {to, left, right});
  --Defect(from);
  --Defect(to);
  ++Defect(left);
  ++Defect(right);
  swapped.Insert(leftElement);
  swapped.Insert(rightElement);
}

}  // namespace

bool MeshOptimize2d::EdgeSwapping(Mesh& mesh, SwapCriterion criterion) {
  if (faceIndex == 0) PrintMessage(3, "Do Edgeswapping");
  PassIndex index(mesh, surfaceIndex);
  const IndexRange faces =
      faceIndex == 0 ? mesh.faceDescriptors.Indices() : IndexRange(faceIndex, faceIndex);

  bool changed = false;
  std::vector<int> facesWithQuads;
  for (const int face : faces) {
    if (StopRequested()) break;
    const SurfacePatch patch(mesh, index->ElementsOfFace(face));
    if (patch.HasOnlyTriangles()) {
      changed |= EdgeSwapper(*this, mesh, *index, patch, face).Run(criterion);
    } else {
      facesWithQuads.push_back(face);
    }
  }
  if (!facesWithQuads.empty()) changed |= ImproveByRules(mesh, *index, facesWithQuads);
  mesh.RenewTimeStamp();
  return changed;
}

}  // namespace kelmor
