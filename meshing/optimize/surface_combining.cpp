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
  };

  PointData& DataOf(int point) { return pointData[patch.LocalNumber(point)]; }
  int GeomInfoOf(int point) const;
  void TryCollapse(int kept, int dropped);
  void SortElementsAround(int kept, int dropped);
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
  if (DataOf(kept).fixed || DataOf(dropped).fixed) return;
  SortElementsAround(kept, dropped);
  const double before = BadnessNow(DataOf(kept).normal);
  const double after = BadnessAfter(kept, dropped, before);
  if (!(after < before)) return;

  *debugOut << "combine !\nbad1 = " << before << ", bad2 = " << after << "\nConnect point "
            << dropped << " to " << kept << '\n';
  Collapse(kept, dropped);
}

void EdgeCollapser::SortElementsAround(int kept, int dropped) {
  hasOnePoint.clear();
  hasBothPoints.clear();
  // Those that change come first: they are the ones that rule most collapses out.
  for (const int number : patch.ElementsAt(dropped)) {
    const bool both = NodeOf(mesh.surfaceElements[number], kept) != 0;
    (both ? hasBothPoints : hasOnePoint).push_back(number);
  }
  for (const int number : patch.ElementsAt(kept)) {
    if (NodeOf(mesh.surfaceElements[number], dropped) == 0) hasOnePoint.push_back(number);
  }
}

double EdgeCollapser::BadnessNow(const Vec3d& normal) const {
  double badness = 0;
  for (const std::vector<int>* list : {&hasOnePoint, &hasBothPoints}) {
    for (const int number : *list) {
      const auto corner = [&](int i) { return mesh.points[mesh.surfaceElements[number].PNum(i)]; };
      badness += CalcTriangleBadness(corner(1), corner(2), corner(3), normal, 0, 1);
    }
  }
  return badness;
}

/// Stops adding up once the limit is reached.
double EdgeCollapser::BadnessAfter(int kept, int dropped, double limit) {
  const Vec3d normal = DataOf(kept).normal;
  double badness = 0;
  for (const int number : hasOnePoint) {
    const SurfaceElement& element = mesh.surfaceElements[number];
    const auto corner = [&](int i) {
      return mesh.points[element.PNum(i) == dropped ? kept : element.PNum(i)];
    };
    badness += CalcTriangleBadness(corner(1), corner(2), corner(3), normal, 0, 1);
    if (badness >= limit) break;

    if (Determinant(corner(2) - corner(1), corner(3) - corner(1), normal) < 0)
      badness += foldPenalty;
    for (const int point : element.Points()) {
      if (DataOf(point).normal * normal < smallestNormalCosine) badness += foldPenalty;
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
