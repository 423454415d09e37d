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
  EdgeCollapser(Mesh& target, TetEditor& tetEditor) : mesh(target), editor(tetEditor) {}

  /// Collapses the edge if that lowers the mean badness around it, and returns whether it did.
  bool TryEdge(const IndexPair& edge) {
    kept = edge.i1;
    removed = edge.i2;
    const bool keptMoves = editor.IsInner(kept);
    if (!editor.IsInner(removed) || editor.TouchesOtherKind(removed)) return false;
    if (keptMoves && editor.TouchesOtherKind(kept)) return false;

    const double limit = CollectElements();
    const Point3d before = mesh.points[kept];
    if (keptMoves) mesh.points[kept] = Center(before, mesh.points[removed]);
    double badness = BadnessAfterMerge(limit);
    if (badness < limit && !keptMoves) {
      for (const int i : hasOnePoint) badness += editor.IsLegal(Merged(i)) ? 0 : illegalPenalty;
    }
    if (badness < limit) {
      Merge();
      return true;
    }
    mesh.points[kept] = before;
    return false;
  }

private:
  /// Returns what the badness of the remaining elements would sum to at the present mean.
  double CollectElements() {
    const std::span<const int> atRemoved = editor.ElementsAt(removed);
    const std::span<const int> atKept = editor.ElementsAt(kept);
    hasOnePoint.resize(atRemoved.size() + atKept.size() + 1);
    std::size_t count = 0;
    double sum = 0;
    for (const int i : atRemoved) {
      hasOnePoint[count] = i;
      count += Holds(editor.Corners(i), kept) ? 0 : 1;
      sum += editor.Badness(i);
    }
    const std::size_t vanishing = atRemoved.size() - count;
    for (const int i : atKept) {
      const int stays =
          static_cast<int>(editor.IsTet(i)) & (Holds(editor.Corners(i), removed) ? 0 : 1);
      hasOnePoint[count] = i;
      count += stays;
      sum += stays * editor.Badness(i);
    }
    hasOnePoint.resize(count);
    return sum * static_cast<double>(count) / static_cast<double>(count + vanishing);
  }

  Tet Merged(int element) const { return Substituted(editor.Corners(element), removed, kept); }

  double BadnessAfterMerge(double limit) const {
    return editor.Badness(hasOnePoint.size(), limit,
                          [this](std::size_t k) { return Merged(hasOnePoint[k]); });
  }

  void Merge() {
    *debugOut << "Connect point " << removed << " to " << kept << '\n';
    for (const int i : hasOnePoint) {
      const bool reconnected = Holds(editor.Corners(i), removed);
      editor.Replace(i, Merged(i));
      if (reconnected && !editor.IsLegal(i)) *debugOut << "illegal tet " << i << '\n';
    }
    while (!editor.ElementsAt(removed).empty()) {
      const int i = editor.ElementsAt(removed).front();
      editor.Delete(i);
      *debugOut << "remove el " << i << '\n';
    }
  }

  Mesh& mesh;
  TetEditor& editor;
  int kept = 0;
  int removed = 0;
  std::vector<int> hasOnePoint;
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

  TetEditor editor(mesh, goal);
  const bool report = goal == VolumeGoal::Quality;
  if (report) PrintTotalBadness(editor.TotalBadness());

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
  changes += editor.ChangeCount();

  mesh.Compress();
  const int illegal = mesh.MarkIllegalElements();
  PrintMessage(5, combined, " elements combined");
  *debugOut << "CombineImprove done\n";
  if (report) {
    TraceTotalBadness(editor.TotalBadness());
    PrintMessage(5, illegal, " illegal tets");
  }
}

}  // namespace kelmor
