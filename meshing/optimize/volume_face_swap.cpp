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

/// The other tetrahedron at the face (p, q, r), or 0.
int Neighbour(const TetEditor& editor, int element, int p, int q, int r) {
  for (const int i : editor.ElementsAt(p)) {
    const Tet& tet = editor.Corners(i);
    if (Holds(tet, q) && Holds(tet, r) && i != element && Holds(tet, p)) return i;
  }
  return 0;
}

/// Swaps the face (p, q, r) of the element (p, q, r, near) if that pays; returns whether it did.
bool TryFace(const Mesh& mesh, TetEditor& editor, int element, const Tet& corners) {
  const auto [p, q, r, near] = corners;
  const bool mayBeSurface = !editor.IsInner(p) && !editor.IsInner(q) && !editor.IsInner(r);
  if (mayBeSurface && mesh.IsSurfaceFace(p, q, r)) return false;
  const int neighbour = Neighbour(editor, element, p, q, r);
  if (neighbour == 0) return false;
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

  TetEditor editor(mesh, goal);
  TraceTotalBadness(editor.TotalBadness());

  int swaps = 0;
  for (int i = 1; i <= mesh.volumeElements.Size() && !StopRequested(); ++i) {
    if (!editor.IsSwapCandidate(i)) continue;
    for (const auto& [p, q, r, near] : faceFirst) {
      const Tet& tet = editor.Corners(i);
      if (TryFace(mesh, editor, i, {tet[p], tet[q], tet[r], tet[near]})) ++swaps;
    }
  }
  changes += editor.ChangeCount();
  mesh.RenewTimeStamp();

  PrintMessage(5, swaps, " swaps performed");
  TraceTotalBadness(editor.TotalBadness());
  *debugOut << "swapimprove2 done\n";
}

}  // namespace kelmor
