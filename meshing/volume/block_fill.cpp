#include <algorithm>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"
#include "meshing/volume/meshing3.h"

namespace kelmor {
namespace {

// An inner cell is refined when its size exceeds the wanted one by more than this factor.
constexpr double coarseCellFactor = 1.5;

double LongestEdge(const Adfront3& front) {
  double longest = 0;
  for (const int i : IndexRange(1, front.FaceCount())) {
    const SurfaceElement& face = front.GetFace(i);
    for (int k = 1; k <= 3; ++k) {
      const double length = Dist(front.GetPoint(face.PNum(k)), front.GetPoint(face.PNumMod(k + 1)));
      longest = std::max(longest, length);
    }
  }
  return longest;
}

/// The centres of the cells inside the front that keep clear of each face by `relativeDistance`
/// times its size.
Array<Point3d> InnerCellCentres(MeshSizeTree& tree, const Adfront3& front,
                                double relativeDistance) {
  Array<Box3d> faceBoxes;
  tree.ClearFlags();
  for (const int face : IndexRange(1, front.FaceCount())) {
    Box3d box = front.GetFaceBoundingBox(face);
    faceBoxes.Append(box);
    box.Increase(relativeDistance * box.Diameter());
    tree.MarkCellsInBox(box.PMin(), box.PMax());
  }
  tree.FindInnerCells(faceBoxes,
                      [&front](const Point3d& p1, const Point3d& p2, std::span<const int> faces) {
                        return front.SameSide(p1, p2, faces);
                      });
  Array<Point3d> centres;
  tree.GetInnerCellCentres(centres);
  return centres;
}

/// Returns whether the tree has changed.
bool RefineCoarseCells(MeshSizeTree& tree, const Array<Point3d>& centres, double h) {
  bool refined = false;
  for (const Point3d& centre : centres) {
    if (StopRequested()) return false;
    const double before = tree.GetH(centre);
    if (before <= coarseCellFactor * h) continue;
    tree.SetH(centre, h);
    refined = refined || tree.GetH(centre) < before;
  }
  return refined;
}

}  // namespace

void Meshing3::BlockFill(Mesh& mesh, const MeshingParameters& parameters) {
  *debugOut << "blockfill local h\nrel filldist = " << parameters.relfilldist << '\n';
  PrintMessage(3, "blockfill local h");
  if (!mesh.meshSizeTree) return;

  MeshSizeTree& tree = *mesh.meshSizeTree;
  const double h = std::min(LongestEdge(adfront), parameters.meshsize);
  Array<Point3d> centres;
  do {
    centres = InnerCellCentres(tree, adfront, parameters.relfilldist);
  } while (RefineCoarseCells(tree, centres, h));
  if (StopRequested()) return;

  const bool check = debugParameters.slowchecks;
  if (check) *debugOut << "Blockfill with points: \n";
  const Box3d box = mesh.GetBox();
  for (const Point3d& centre : centres) {
    if (!box.Contains(centre)) continue;
    adfront.AddPoint(centre, mesh.AddPoint(centre));
    if (!check) continue;
    *debugOut << centre << '\n';
    if (!adfront.Inside(centre)) {
      OutputMessage("add outside point\n");
      *debugOut << "outside\n";
    }
  }
}

}  // namespace kelmor
