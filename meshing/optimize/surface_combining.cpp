#include <array>
#include <vector>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "meshing/optimize/mesh_optimize_2d.h"
#include "meshing/optimize/surface_patch.h"
#include "meshing/optimize/triangle_badness.h"

namespace kelmor {
namespace {

// Cosine of the largest angle between the surface normals at the corners of a changed triangle.
constexpr double smallestNormalCosine = 0.5;
// Facets of a surface of equal sectors can turn by just that angle, as every fourth of 24 sectors
// does by 60 degrees, and rounding alone would then decide the fold. A cosine within this of the
// bound is taken as on it, as it is without rounding.
constexpr double onTheAngle = 1e-9;
constexpr double foldPenalty = 1e10;

/// Collapses edges of a patch of triangles. The points around a collapse are fixed for the rest of
/// the pass, so the patch stays right about those that are still candidates.
class EdgeCollapser {
public:
  EdgeCollapser(MeshOptimize2d& optimizer, Mesh& changedMesh, const SurfaceIndex& index,
                const SurfacePatch& passPatch);

  void Run();

private:
  struct PointData {
    Vec3d normal;
    bool fixed = false;
    /// What `StarBadness` last gave, and for which normal.
    double starBadness = 0;
    Vec3d starNormal{};
  };

  PointData& DataOf(int point) { return pointData[patch.LocalNumber(point)]; }
  int GeomInfoOf(int point) const;
  void TryCollapse(int kept, int dropped);
  bool MayGain(int kept, int dropped);
  double StarBadness(int point, const Vec3d& normal);
  void SortElementsAround(int kept, int dropped);
  std::array<Point3d, 3> Corners(int number, int kept, int dropped) const;
  double Badness(int number, const Vec3d& normal, int kept = 0, int dropped = 0) const;
  double BadnessNow(const Vec3d& normal) const;
  double BadnessAfter(int kept, int dropped, double limit);
  void Collapse(int kept, int dropped);

  Mesh& mesh;
  const SurfacePatch& patch;
  Array<PointData> pointData;
  std::vector<int> hasOnePoint;  ///< The triangles at the edge's ends that would remain.
  std::vector<int> hasBothPoints;
};

EdgeCollapser::EdgeCollapser(MeshOptimize2d& optimizer, Mesh& changedMesh,
                             const SurfaceIndex& index, const SurfacePatch& passPatch)
    : mesh(changedMesh), patch(passPatch) {
  for (const int point : patch.Points()) {
    const int face = mesh.surfaceElements[patch.ElementsAt(point).front()].index;
    optimizer.SelectChart(mesh.points[point], GeomInfoOf(point));
    pointData.Append({optimizer.GetNormal(mesh.SurfaceOfFace(face), mesh.points[point]),
                      index.IsSegmentEnd(point)});
  }
}

int EdgeCollapser::GeomInfoOf(int point) const {
  const SurfaceElement& first = mesh.surfaceElements[patch.ElementsAt(point).front()];
  return first.GeomInfo(NodeOf(first, point));
}

void EdgeCollapser::Run() {
  for (const int number : patch.Elements()) {
    if (StopRequested()) return;
    const SurfaceElement& element = mesh.surfaceElements[number];
    for (int node = 1; node <= 3 && !element.IsDeleted(); ++node) {
      TryCollapse(element.PNum(node), element.PNumMod(node + 1));
    }
  }
}

void EdgeCollapser::TryCollapse(int kept, int dropped) {
  if (DataOf(kept).fixed || DataOf(dropped).fixed || !MayGain(kept, dropped)) return;
  SortElementsAround(kept, dropped);
  const double before = BadnessNow(DataOf(kept).normal);
  const double after = BadnessAfter(kept, dropped, before);
  if (!(after < before)) return;

  *debugOut << "combine !\nbad1 = " << before << ", bad2 = " << after << "\nConnect point "
            << dropped << " to " << kept << '\n';
  Collapse(kept, dropped);
}

/// Only the triangles at the dropped point change, and nearly always the first that is stretched to
/// the kept point is worse than all of them were together.
bool EdgeCollapser::MayGain(int kept, int dropped) {
  // Far above the rounding of the full sums, even when they hold a flat triangle.
  constexpr double margin = 1e-3;
  const Vec3d normal = DataOf(kept).normal;
  double room = StarBadness(dropped, normal) + margin;
  for (const int number : patch.ElementsAt(dropped)) {
    if (NodeOf(mesh.surfaceElements[number], kept) != 0) continue;
    room -= Badness(number, normal, kept, dropped);
    if (room < 0) return false;
  }
  return true;
}

/// On a plane, all neighbours of a point ask with the same normal.
double EdgeCollapser::StarBadness(int point, const Vec3d& normal) {
  PointData& data = DataOf(point);
  if (data.starBadness == 0 || data.starNormal != normal) {
    data.starNormal = normal;
    data.starBadness = 0;
    for (const int number : patch.ElementsAt(point)) data.starBadness += Badness(number, normal);
  }
  return data.starBadness;
}

void EdgeCollapser::SortElementsAround(int kept, int dropped) {
  hasOnePoint.clear();
  hasBothPoints.clear();
  for (const int number : patch.ElementsAt(dropped)) {
    const bool both = NodeOf(mesh.surfaceElements[number], kept) != 0;
    (both ? hasBothPoints : hasOnePoint).push_back(number);
  }
  for (const int number : patch.ElementsAt(kept)) {
    if (NodeOf(mesh.surfaceElements[number], dropped) == 0) hasOnePoint.push_back(number);
  }
}

/// Of a triangle, with `kept` in the place of `dropped`.
std::array<Point3d, 3> EdgeCollapser::Corners(int number, int kept, int dropped) const {
  const auto corner = [&](int i) {
    const int point = mesh.surfaceElements[number].PNum(i);
    return mesh.points[point == dropped ? kept : point];
  };
  return {corner(1), corner(2), corner(3)};
}

double EdgeCollapser::Badness(int number, const Vec3d& normal, int kept, int dropped) const {
  const auto [a, b, c] = Corners(number, kept, dropped);
  return CalcTriangleBadness(a, b, c, normal, 0, 1);
}

double EdgeCollapser::BadnessNow(const Vec3d& normal) const {
  double badness = 0;
  for (const std::vector<int>* list : {&hasOnePoint, &hasBothPoints}) {
    for (const int number : *list) badness += Badness(number, normal);
  }
  return badness;
}

/// Stops adding up once the limit is reached.
double EdgeCollapser::BadnessAfter(int kept, int dropped, double limit) {
  const Vec3d normal = DataOf(kept).normal;
  double badness = 0;
  for (const int number : hasOnePoint) {
    badness += Badness(number, normal, kept, dropped);
    if (badness >= limit) break;

    const auto [a, b, c] = Corners(number, kept, dropped);
    if (Determinant(b - a, c - a, normal) < 0) badness += foldPenalty;
    for (const int point : mesh.surfaceElements[number].Points()) {
      if (DataOf(point).normal * normal < smallestNormalCosine - onTheAngle) {
        badness += foldPenalty;
      }
    }
  }
  return badness;
}

void EdgeCollapser::Collapse(int kept, int dropped) {
  const int geomInfo = GeomInfoOf(kept);
  for (const int number : patch.ElementsAt(dropped)) {
    SurfaceElement& element = mesh.surfaceElements[number];
    for (const int point : element.Points()) DataOf(point).fixed = true;
    const int node = NodeOf(element, dropped);
    element.PNum(node) = kept;
    element.GeomInfo(node) = geomInfo;
  }
  for (const int number : hasBothPoints) mesh.surfaceElements[number].Delete();
}

}  // namespace

void MeshOptimize2d::CombineImprove(Mesh& mesh) {
  if (faceIndex == 0 && !mesh.PureTrigMesh(0)) return;
  PassIndex index(mesh, surfaceIndex);
  const SurfacePatch patch = SurfacePatch::OfFace(mesh, *index, faceIndex);
  if (!patch.HasOnlyTriangles()) return;
  EdgeCollapser(*this, mesh, *index, patch).Run();
  mesh.RenewTimeStamp();
}

}  // namespace kelmor
