#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/containers/index_map.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "meshing/optimize/element_badness.h"
#include "meshing/optimize/tet_editor.h"
#include "meshing/optimize/volume_optimizer.h"

namespace kelmor {
namespace {

// How many times worse than the present tetrahedra those may be that gain a boundary edge or face.
constexpr double diagonalRecoveryFactor = 10;
constexpr double fanRecoveryFactor = 100;

/// The two other corners (c, d) of a tetrahedron at the edge (a, b), in the order in which
/// (a, b, c, d) has the tetrahedron's orientation. The node order decides this, for the geometry
/// cannot where the tetrahedron is flat.
IndexPair FarEdge(const Tet& tet, int a, int b) {
  // For the positions of a and b, the position of c in an even permutation.
  static constexpr int third[4][4] = {{0, 2, 3, 1}, {3, 0, 0, 2}, {1, 3, 0, 0}, {2, 0, 1, 0}};
  const auto position = [&tet](int point) {
    return (tet[1] == point) + 2 * (tet[2] == point) + 3 * (tet[3] == point);
  };
  const int i = position(a);
  const int j = position(b);
  const int k = third[i][j];
  return {tet[k], tet[6 - i - j - k]};
}

/// Replaces the tetrahedra around an edge (a, b). Their other corners form a ring; each way to cut
/// that ring into triangles gives two tetrahedra to a triangle, one towards a and one towards b.
class EdgeSwapper {
public:
  EdgeSwapper(const Mesh& mesh, TetEditor& tetEditor, VolumeGoal goal)
      : editor(tetEditor),
        recovering(goal == VolumeGoal::RecoverFaces),
        successor(mesh.points.Size()) {
    if (!recovering) return;
    for (const SurfaceElement& face : mesh.openElements) {
      openFaces.Insert(IndexTriple(face.PNum(1), face.PNum(2), face.PNum(3)).Sorted());
    }
  }

  void TryEdge(const IndexPair& edge) {
    a = edge.i1;
    b = edge.i2;
    if (!editor.CollectShell(edge, shell) || shell.size() < 3) return;
    double present = 0;
    for (const int i : shell) present += editor.Badness(i);
    const double bestFan = TetEditor::leastBadness * 2 * static_cast<double>(shell.size() - 2);
    if ((shell.size() > 4 && !recovering && bestFan >= present) || !FindRing()) return;

    if (shell.size() == 3) {
      TryThreeToTwo(present + ShellPenalty());
    } else if (shell.size() == 4) {
      TryFourToFour(recovering ? present : present + ShellPenalty());
    } else {
      TryFans(present);
    }
  }

private:
  /// False when the tetrahedra do not close around the edge.
  bool FindRing() {
    const IndexPair first = FarEdge(editor.Corners(shell[0]), a, b);
    for (const int i : shell) {
      const IndexPair link = FarEdge(editor.Corners(i), a, b);
      successor[link.i1] = link.i2;
    }
    ring.clear();
    int point = first.i1;
    do {
      ring.push_back(point);
      point = std::exchange(successor[point], 0);
    } while (point != 0 && point != first.i1);
    if (point != 0 && ring.size() == shell.size()) return true;
    for (const int i : shell) successor[FarEdge(editor.Corners(i), a, b).i1] = 0;
    return false;
  }

  double ShellPenalty() {
    const bool legal = std::ranges::all_of(shell, [this](int i) { return editor.IsLegal(i); });
    return legal ? 0 : illegalPenalty;
  }

  /// The badness, with one penalty if any of the tetrahedra is illegal.
  double PenalisedBadness(std::span<const Tet> tets, double limit) {
    const double badness = editor.Badness(tets, limit);
    return badness <= limit && editor.CountIllegal(tets) > 0 ? badness + illegalPenalty : badness;
  }

  bool IsOpenFace(int p, int q, int r) const {
    return recovering && openFaces.Used(IndexTriple(p, q, r).Sorted());
  }

  void TryThreeToTwo(double present) {
    const std::array<Tet, 2> tets = {
        {{ring[0], ring[1], ring[2], b}, {ring[2], ring[1], ring[0], a}}};
    const double limit =
        IsOpenFace(ring[0], ring[1], ring[2]) ? std::max(present, illegalPenalty) : present;
    if (PenalisedBadness(tets, limit) >= limit) return;
    editor.Replace(shell[0], tets[0]);
    editor.Replace(shell[1], tets[1]);
    editor.Delete(shell[2]);
  }

  void TryFourToFour(double present) {
    const auto [p, q, r, s] = std::array{ring[0], ring[1], ring[2], ring[3]};
    const std::array<std::array<Tet, 4>, 2> around = {
        {{{{p, r, b, q}, {p, r, q, a}, {p, r, a, s}, {p, r, s, b}}},
         {{{q, s, p, b}, {q, s, b, r}, {q, s, r, a}, {q, s, a, p}}}}};

    std::array<double, 2> badness{};
    for (int k = 0; k < 2; ++k) {
      const bool gainsEdge = editor.IsBoundaryEdge(ring[k], ring[k + 2]);
      const double limit =
          gainsEdge ? std::max(diagonalRecoveryFactor * present, recoveryBadness) : present;
      badness[k] =
          recovering ? editor.Badness(around[k], limit) : PenalisedBadness(around[k], limit);
      if (gainsEdge && badness[k] < limit) return Overwrite(around[k]);
    }
    const int better = badness[0] < badness[1] ? 0 : 1;
    if (badness[better] < present) Overwrite(around[better]);
  }

  void Overwrite(const std::array<Tet, 4>& tets) {
    for (int k = 0; k < 4; ++k) editor.Replace(shell[k], tets[k]);
  }

  /// Tries the fan of triangles from each point of the ring. One that gains an open face goes
  /// before one that gains a boundary edge, and that before the best shaped.
  void TryFans(double present) {
    const int n = static_cast<int>(ring.size());
    ring.resize(2 * ring.size());
    std::copy_n(ring.begin(), n, ring.begin() + n);

    const double recoveryLimit = std::max(fanRecoveryFactor * present, recoveryBadness);
    double least = present;
    int best = -1;
    int faceChoice = -1;
    int edgeChoice = -1;
    for (int apex = 0; apex < n; ++apex) {
      const bool gainsFace = recovering && FanHasOpenFace(apex);
      const bool gainsEdge = recovering && FanHasBoundaryEdge(apex);
      const double limit = gainsFace || gainsEdge ? recoveryLimit : least;
      double badness =
          editor.Badness(FanSize(), limit, [&](std::size_t k) { return FanTet(apex, k); });
      if (badness > limit) continue;
      for (std::size_t k = 0; k < FanSize(); ++k) {
        if (!editor.IsLegal(FanTet(apex, k))) badness += illegalPenalty;
      }
      if (badness < least) {
        least = badness;
        best = apex;
      }
      if (gainsFace && badness <= recoveryLimit) faceChoice = apex;
      if (gainsEdge && badness <= recoveryLimit) edgeChoice = apex;
    }

    const int choice = faceChoice >= 0 ? faceChoice : edgeChoice >= 0 ? edgeChoice : best;
    if (choice < 0) return;
    for (std::size_t k = 0; k < FanSize(); ++k) editor.Append(FanTet(choice, k), shell[0]);
    for (const int i : shell) editor.Delete(i);
  }

  // For the fans, `ring` runs round twice, so that no index has to wrap.

  std::size_t FanSize() const { return 2 * (shell.size() - 2); }

  Tet FanTet(int apex, std::size_t k) const {
    const int p = ring[apex + k / 2 + 1];
    const int q = ring[apex + k / 2 + 2];
    return k % 2 == 0 ? Tet{ring[apex], p, q, b} : Tet{ring[apex], q, p, a};
  }

  bool FanHasOpenFace(int apex) const {
    for (std::size_t j = 1; j + 1 < shell.size(); ++j) {
      if (IsOpenFace(ring[apex], ring[apex + j], ring[apex + j + 1])) return true;
    }
    return false;
  }

  bool FanHasBoundaryEdge(int apex) const {
    for (std::size_t j = 2; j + 1 < shell.size(); ++j) {
      if (editor.IsBoundaryEdge(ring[apex], ring[apex + j])) return true;
    }
    return false;
  }

  TetEditor& editor;
  const bool recovering;
  IndexMap<IndexTriple, bool> openFaces;
  /// For each point of the ring the next one; all 0 outside `FindRing`.
  Array<int> successor;

  // The edge under way. (a, b, ring[k], ring[k + 1]) are its tetrahedra, correctly oriented.
  int a = 0;
  int b = 0;
  std::vector<int> shell;
  std::vector<int> ring;
};

}  // namespace

void VolumeOptimizer::SwapImprove(VolumeGoal goal) {
  PrintMessage(3, "SwapImprove ");
  *debugOut << "\nStart SwapImprove\n";
  const TaskScope task("Swap Improve");

  TetEditor editor(mesh, goal, badness.Lend());
  if (goal == VolumeGoal::Quality) TraceTotalBadness(badness.Total());

  EdgeSwapper swapper(mesh, editor, goal);
  EdgeSet done(mesh.points.Size());
  const int count = mesh.volumeElements.Size();
  for (int i = 1; i <= count && !StopRequested(); ++i) {
    SetStatusPercent(100.0 * i / count);
    if (!editor.IsSwapCandidate(i)) continue;
    for (int k = 0; k < 6 && editor.IsTet(i); ++k) {
      const IndexPair edge = EdgeOf(editor.Corners(i), k);
      if (done.Add(edge) && !editor.IsBoundaryEdge(edge.i1, edge.i2)) swapper.TryEdge(edge);
    }
  }

  mesh.Compress();
  Finish(editor);
  if (goal == VolumeGoal::Quality) TraceTotalBadness(badness.Total());
}

}  // namespace kelmor
