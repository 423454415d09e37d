#include <algorithm>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "meshing/optimize/element_badness.h"
#include "meshing/optimize/tet_editor.h"
#include "meshing/optimize/volume_optimizer.h"

namespace kelmor {
namespace {

// How many times worse than the present two the three tetrahedra at a boundary edge may be.
constexpr double recoveryFactor = 10;

/// The corners of a tetrahedron, from 0, reordered to put each face first. The orientation stays.
constexpr std::array<std::array<int, 4>, 4> faceFirst = {
    {{0, 1, 2, 3}, {0, 3, 1, 2}, {0, 2, 3, 1}, {1, 3, 2, 0}}};

/// Elements at a point, filed by which of p (1), q (2) and r (4) they hold too.
std::array<int, 8> FileByPoints(const TetEditor& editor, int point, int p, int q, int r) {
  std::array<int, 8> filed{};
  for (const int i : editor.ElementsAt(point)) {
    const TetLanes tet = LanesOf(editor.Corners(i));
    filed[Union(((tet == p) & 1) | ((tet == q) & 2) | ((tet == r) & 4))] = i;
  }
  return filed;
}

/// The tetrahedron across each face, in the order of `faceFirst`, or 0.
std::array<int, 4> Neighbours(const TetEditor& editor, int element) {
  const auto [a, b, c, d] = editor.Corners(element);
  const std::array<int, 8> atA = FileByPoints(editor, a, b, c, d);
  return {atA[1 + 2], atA[1 + 4], atA[2 + 4], FileByPoints(editor, b, a, c, d)[2 + 4]};
}

/// Swaps the face (p, q, r) of the element (p, q, r, near) if that pays; returns whether it did.
bool TryFace(const Mesh& mesh, TetEditor& editor, int element, const Tet& corners, int neighbour) {
  const auto [p, q, r, near] = corners;
  const bool mayBeSurface = !editor.IsInner(p) && !editor.IsInner(q) && !editor.IsInner(r);
  if (neighbour == 0 || (mayBeSurface && mesh.IsSurfaceFace(p, q, r))) return false;
  const Tet& other = editor.Corners(neighbour);
  const int far = other[0] ^ other[1] ^ other[2] ^ other[3] ^ p ^ q ^ r;

  double limit = editor.Badness(element) + editor.Badness(neighbour);
  if (!editor.IsLegal(element) || !editor.IsLegal(neighbour)) limit += illegalPenalty;
  if (editor.IsBoundaryEdge(near, far)) limit = std::max(recoveryFactor * limit, recoveryBadness);

  const std::array<Tet, 3> tets = {{{p, q, far, near}, {q, r, far, near}, {r, p, far, near}}};
  double badness = editor.Badness(tets, limit);
  if (badness < limit && editor.CountIllegal(tets) > 0) badness += illegalPenalty;
  if (badness >= limit) return false;

  editor.Replace(element, tets[0]);
  editor.Replace(neighbour, tets[1]);
  editor.Append(tets[2], element);
  return true;
}

}  // namespace

void VolumeOptimizer::SwapImprove2(VolumeGoal goal) {
  if (goal == VolumeGoal::RecoverFaces) return;
  PrintMessage(3, "SwapImprove2 ");
  *debugOut << "\nStart SwapImprove2\n";

  TetEditor editor(mesh, goal, badness.Lend());
  TraceTotalBadness(badness.Total());

  int swaps = 0;
  for (int i = 1; i <= mesh.volumeElements.Size() && !StopRequested(); ++i) {
    if (!editor.IsSwapCandidate(i)) continue;
    std::array<int, 4> neighbours = Neighbours(editor, i);
    for (int face = 0; face < 4; ++face) {
      const Tet& tet = editor.Corners(i);
      const auto [p, q, r, near] = faceFirst[face];
      if (!TryFace(mesh, editor, i, {tet[p], tet[q], tet[r], tet[near]}, neighbours[face]))
        continue;
      ++swaps;
      neighbours = Neighbours(editor, i);
    }
  }
  mesh.RenewTimeStamp();
  Finish(editor);

  PrintMessage(5, swaps, " swaps performed");
  TraceTotalBadness(badness.Total());
  *debugOut << "swapimprove2 done\n";
}

}  // namespace kelmor
