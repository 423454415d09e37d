#include <algorithm>
#include <vector>

#include "foundation/geometry/length_scale.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "foundation/minimize/bfgs.h"
#include "meshing/optimize/element_badness.h"
#include "meshing/optimize/tet_editor.h"
#include "meshing/optimize/volume_objectives.h"
#include "meshing/optimize/volume_optimizer.h"

namespace kelmor {
namespace {

// Shares of the worst badness in the mesh: from the first on an element is examined, and above the
// second its new point is placed by the minimiser rather than at the middle of the edge.
constexpr double examinedShare = 0.5;
constexpr double optimisedShare = 0.1;

constexpr double splitIllegalPenalty = 1e6;
// The minimiser's unit of length is that of the mesh (LengthScale), but at most so many times the
// edge that is split. Its
// difference quotients reach a millionth of that unit, and would otherwise leave a small star.
constexpr double mostEdgesPerUnit = 100;

// The decisions about this one element go to the debug file, as a sample.
constexpr int tracedElement = 642;

class EdgeSplitter {
public:
  EdgeSplitter(Mesh& target, TetEditor& tetEditor, VolumeGoal passGoal)
      : mesh(target),
        editor(tetEditor),
        goal(passGoal),
        tested(mesh.points.Size()),
        touched(mesh.points.Size()),
        star(mesh.points),
        largestUnit(LengthScale(mesh.GetBox().Diameter())) {
    for (const int i : mesh.volumeElements.Indices()) worst = std::max(worst, editor.Badness(i));
  }

  double WorstBadness() const { return worst; }

  /// Splits at most one edge of the element, and returns whether it did.
  bool TryElement(int element) {
    tracing = element == tracedElement;
    const Tet tet = editor.Corners(element);
    TraceLine(tracing, "test el ", element, "\n", tet[0], " ", tet[1], " ", tet[2], " ", tet[3],
              " ");
    if (!editor.IsTet(element)) return false;

    const bool illegal = (goal == VolumeGoal::Quality || goal == VolumeGoal::Legality) &&
                         mesh.volumeElements[element].flags.illegal;
    const double badness = editor.Badness(element);
    if (!illegal && badness < examinedShare * worst) return false;
    if (!illegal && goal == VolumeGoal::Legality && badness < alarmingBadness) return false;

    for (int k = 0; k < 6; ++k) {
      const IndexPair edge = EdgeOf(tet, k);
      if (edge.i2 > touched.Size() || touched.Test(edge.i1) || touched.Test(edge.i2)) continue;
      TraceLine(tracing, "j = ", k + 1, "\ntest edge a ", edge.i1, " - ", edge.i2);
      if (editor.IsBoundaryEdge(edge.i1, edge.i2)) continue;
      TraceLine(tracing, "test edge b ", edge.i1, " - ", edge.i2);
      if (!tested.Add(edge) && !illegal) continue;
      TraceLine(tracing, "test edge c ", edge.i1, " - ", edge.i2);
      if (TryEdge(edge, badness > optimisedShare * worst)) return true;
    }
    return false;
  }

private:
  bool TryEdge(const IndexPair& edge, bool optimise) {
    if (!editor.CollectShell(edge, shell)) return false;
    double before = 0;
    for (const int i : shell) {
      before += editor.Badness(i) + (editor.IsLegal(i) ? 0 : splitIllegalPenalty);
    }
    if (before <= 2 * TetEditor::leastBadness * static_cast<double>(shell.size())) return false;

    const Point3d position = PlacePoint(edge, optimise);
    if (star.Value(position) >= before) return false;

    // Legality can only be asked about a point of the mesh. One that stays unused is dropped when
    // the pass compresses the mesh.
    const int point = editor.AddPoint(position);
    halves.clear();
    for (const int i : shell) {
      halves.push_back(Substituted(editor.Corners(i), edge.i2, point));
      halves.push_back(Substituted(editor.Corners(i), edge.i1, point));
    }
    const double penalty = splitIllegalPenalty * editor.CountIllegal(halves);
    if (editor.Badness(halves, before) + penalty >= before) return false;

    TraceLine(tracing, "split !!!");
    for (std::size_t k = 0; k < shell.size(); ++k) {
      for (const int corner : editor.Corners(shell[k])) touched.Set(corner);
      editor.Replace(shell[k], halves[2 * k]);
      editor.Append(halves[2 * k + 1], shell[k]);
    }
    return true;
  }

  /// Leaves `star` set to the faces around the shell.
  Point3d PlacePoint(const IndexPair& edge, bool optimise) {
    faces.clear();
    for (const int i : shell) {
      const Tet& tet = editor.Corners(i);
      for (int k = 0; k < 4; ++k) {
        if (edge.Contains(tet[k])) faces.push_back(OppositeFace(tet, k));
      }
    }
    star.SetFaces(faces);
    const Point3d& from = mesh.points[edge.i1];
    const Point3d& to = mesh.points[edge.i2];
    const Point3d middle = Center(from, to);
    if (!optimise) return middle;

    const double unit = std::min(largestUnit, mostEdgesPerUnit * Dist(from, to));
    const auto minimiseFrom = [&](const Point3d& start) {
      Vector x = ToVector(start);
      BfgsMinimize(x, PointFunction1(star, -unit),
                   {.lineSearchLimit = 50, .iterationLimit = 20, .typicalCoordinate = unit});
      return Point3d(ToVec3d(x));
    };
    const Point3d position = minimiseFrom(middle);
    const bool isStuck = position == middle && star.Value(middle) > alarmingBadness;
    return isStuck ? minimiseFrom(DeeperInStar(middle)) : position;
  }

  /// The inner edge of a tetrahedron that is flat but for rounding lies in the plane of its outer
  /// faces, and from there the difference quotients leave the star. This is the best of a few
  /// points on the way from `p` to the middle of the star.
  Point3d DeeperInStar(const Point3d& p) {
    Vec3d way;
    for (const auto [a, b, c] : faces) {
      way += Center(mesh.points[a], mesh.points[b], mesh.points[c]) - p;
    }
    way /= static_cast<double>(faces.size());
    Point3d best = p;
    for (const double share : {1.0, 0.25, 0.05, 0.01}) {
      if (star.Value(p + share * way) < star.Value(best)) best = p + share * way;
    }
    return best;
  }

  Mesh& mesh;
  TetEditor& editor;
  const VolumeGoal goal;
  double worst = 0;
  bool tracing = false;
  EdgeSet tested;
  /// The points of the elements that a split has changed. Their edges wait for the next pass.
  BitArray touched;

  TetStar star;
  const double largestUnit;  ///< The unit of a mesh of ordinary size is 1; a larger one's grows.
  std::vector<int> shell;
  std::vector<IndexTriple> faces;
  std::vector<Tet> halves;
};

}  // namespace

void VolumeOptimizer::SplitImprove(VolumeGoal goal) {
  const TaskScope task("Split Improve");
  PrintMessage(3, "SplitImprove");
  *debugOut << "start SplitImprove\n";

  TetEditor editor(mesh, goal, badness.Lend());
  EdgeSplitter splitter(mesh, editor, goal);
  PrintMessage(5, "badmax = ", splitter.WorstBadness());
  if (goal == VolumeGoal::Quality) TraceTotalBadness(badness.Total());
  mesh.MarkIllegalElements();

  const int count = mesh.volumeElements.Size();
  int splits = 0;
  for (int i = 1; i <= count && !StopRequested(); ++i) {
    SetStatusPercent(100.0 * i / count);
    if (splitter.TryElement(i)) ++splits;
  }

  mesh.Compress();
  Finish(editor);
  PrintMessage(5, splits, " splits performed");
  *debugOut << "Splitt - Improve done\n";
  if (goal == VolumeGoal::Quality) TraceTotalBadness(badness.Total());
}

}  // namespace kelmor
