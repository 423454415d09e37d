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
    double badness = editor.Badness(merged, limit);
    if (badness < limit && !keptMoves) badness += illegalPenalty * editor.CountIllegal(merged);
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
    hasOnePoint.clear();
    hasBothPoints.clear();
    merged.clear();
    double sum = 0;
    for (const int i : editor.ElementsAt(removed)) {
      if (!editor.IsTet(i)) continue;
      sum += editor.Badness(i);
      if (Holds(editor.Corners(i), kept)) {
        hasBothPoints.push_back(i);
      } else {
        hasOnePoint.push_back(i);
        merged.push_back(Substituted(editor.Corners(i), removed, kept));
      }
    }
    for (const int i : editor.ElementsAt(kept)) {
      if (!editor.IsTet(i) || Holds(editor.Corners(i), removed)) continue;
      sum += editor.Badness(i);
      hasOnePoint.push_back(i);
      merged.push_back(editor.Corners(i));
    }
    const auto remaining = static_cast<double>(hasOnePoint.size());
    return sum * remaining / (remaining + static_cast<double>(hasBothPoints.size()));
  }

  void Merge() {
    *debugOut << "Connect point " << removed << " to " << kept << '\n';
    for (std::size_t k = 0; k < hasOnePoint.size(); ++k) {
      const int i = hasOnePoint[k];
      const bool reconnected = Holds(editor.Corners(i), removed);
      editor.Replace(i, merged[k]);
      if (reconnected && !editor.IsLegal(i)) *debugOut << "illegal tet " << i << '\n';
    }
    for (const int i : hasBothPoints) {
      editor.Delete(i);
      *debugOut << "remove el " << i << '\n';
    }
  }

  Mesh& mesh;
  TetEditor& editor;
  int kept = 0;
  int removed = 0;
  std::vector<int> hasOnePoint;
  std::vector<int> hasBothPoints;
  std::vector<Tet> merged;  ///< What becomes of each of `hasOnePoint`.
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
