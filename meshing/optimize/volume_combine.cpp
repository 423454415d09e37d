#include <utility>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "meshing/optimize/element_badness.h"
#include "meshing/optimize/tet_editor.h"
#include "meshing/optimize/volume_optimizer.h"

namespace kelmor {
namespace {

/// Merges the higher-numbered end of an edge into the lower-numbered one.
class EdgeCollapser {
public:
  EdgeCollapser(Mesh& target, TetEditor& tetEditor)
      : mesh(target), editor(tetEditor), stars(mesh.points.Size()) {}

  /// Collapses the edge if that lowers the mean badness around it, and returns whether it did.
  bool TryEdge(const IndexPair& edge) {
    kept = edge.i1;
    removed = edge.i2;
    if (!editor.IsInner(removed) || editor.TouchesOtherKind(removed)) return false;
    const bool keptMoves = editor.IsInner(kept);
    if (keptMoves && editor.TouchesOtherKind(kept)) return false;

    const Point3d before = mesh.points[kept];
    if (keptMoves) mesh.points[kept] = Center(before, mesh.points[removed]);
    if (MergePays(keptMoves)) {
      Merge();
      return true;
    }
    mesh.points[kept] = before;
    return false;
  }

private:
  bool MergePays(bool keptMoves) {
    const Star& atKept = StarOf(kept);
    const Star& atRemoved = StarOf(removed);
    CollectTetsWithout(kept, removed, fromRemoved);
    const int vanishing = atRemoved.count - static_cast<int>(fromRemoved.size());
    const int keptCount = atKept.count - vanishing;
    const int remaining = keptCount + static_cast<int>(fromRemoved.size());

    // What the remaining elements would sum to at the present mean.
    double present = atKept.badness;
    for (const int i : fromRemoved) present += editor.Badness(i);
    const double limit = present * remaining / (remaining + vanishing);

    // The elements from one end are usually enough to show that the merge loses.
    double badness = MergedBadness(fromRemoved, limit - TetEditor::leastBadness * keptCount);
    if (!(badness + TetEditor::leastBadness * keptCount < limit)) return false;
    CollectTetsWithout(removed, kept, fromKept);
    badness += MergedBadness(fromKept, limit - badness);
    if (badness < limit && !keptMoves) {
      badness += illegalPenalty * (MergedIllegal(fromRemoved) + MergedIllegal(fromKept));
    }
    return badness < limit;
  }

  struct Star {
    double badness = 0;
    int count = 0;  ///< Of tetrahedra; 0 until it is first needed, and after a change.
  };

  const Star& StarOf(int point) {
    Star& star = stars[point];
    if (star.count != 0) return star;
    Star sum;
    for (const int i : editor.ElementsAt(point)) {
      sum.badness += editor.Badness(i);
      sum.count += editor.IsTet(i) ? 1 : 0;
    }
    return star = sum;
  }

  void CollectTetsWithout(int other, int point, std::vector<int>& tets) const {
    editor.Select(point, tets, [other](const Tet& tet) {
      const bool without = !Holds(tet, other);  // evaluated first, so that the test has no branch
      return tet[0] != 0 && without;
    });
  }

  Tet Merged(int element) const { return Substituted(editor.Corners(element), removed, kept); }

  double MergedBadness(const std::vector<int>& tets, double limit) const {
    return editor.Badness(tets.size(), limit, [&](std::size_t k) { return Merged(tets[k]); });
  }

  int MergedIllegal(const std::vector<int>& tets) {
    int count = 0;
    for (const int i : tets) count += editor.IsLegal(Merged(i)) ? 0 : 1;
    return count;
  }

  void Merge() {
    *debugOut << "Connect point " << removed << " to " << kept << '\n';
    for (const int i : fromKept) editor.Replace(i, Merged(i));
    for (const int i : fromRemoved) {
      editor.Replace(i, Merged(i));
      if (!editor.IsLegal(i)) *debugOut << "illegal tet " << i << '\n';
    }
    while (!editor.ElementsAt(removed).empty()) {
      const int i = editor.ElementsAt(removed).front();
      editor.Delete(i);
      *debugOut << "remove el " << i << '\n';
    }
    for (const int i : editor.ElementsAt(kept)) {
      if (!editor.IsTet(i)) continue;
      for (const int point : editor.Corners(i)) stars[point] = {};
    }
  }

  Mesh& mesh;
  TetEditor& editor;
  Array<Star> stars;

  // The edge under way, and the tetrahedra that hold only one of its ends.
  int kept = 0;
  int removed = 0;
  std::vector<int> fromKept;
  std::vector<int> fromRemoved;
};

}  // namespace

void VolumeOptimizer::CombineImprove(VolumeGoal goal) {
  PrintMessage(3, "CombineImprove");
  *debugOut << "Start CombineImprove\n";
  const TaskScope task("Combine Improve");

  // The point types must be fresh, but the zone that the caller has left free still holds.
  Array<std::uint8_t> fixed = std::move(mesh.elementFixed);
  mesh.BuildSurfaceTables();
  mesh.elementFixed = std::move(fixed);

  TetEditor editor(mesh, goal, badness.Lend());
  const bool report = goal == VolumeGoal::Quality;
  if (report) PrintTotalBadness(badness.Total());

  EdgeCollapser collapser(mesh, editor);
  EdgeSet tested(mesh.points.Size());
  int combined = 0;
  for (const int i : mesh.volumeElements.Indices()) {
    if (StopRequested()) break;
    SetStatusPercent(100.0 * i / mesh.volumeElements.Size());
    if (mesh.IsElementFixed(i)) continue;
    for (int k = 0; k < 6 && editor.IsTet(i); ++k) {
      const IndexPair edge = EdgeOf(editor.Corners(i), k);
      if (tested.Add(edge) && collapser.TryEdge(edge)) ++combined;
    }
  }

  mesh.Compress();
  Finish(editor);
  const int illegal = mesh.MarkIllegalElements();
  PrintMessage(5, combined, " elements combined");
  *debugOut << "CombineImprove done\n";
  if (report) {
    TraceTotalBadness(badness.Total());
    PrintMessage(5, illegal, " illegal tets");
  }
}

}  // namespace kelmor
