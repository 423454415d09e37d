#pragma once

#include "meshing/optimize/element_badness.h"

namespace kelmor {

class TetEditor;

/// What a volume pass works towards.
enum class VolumeGoal {
  Quality = 0,        ///< Better shapes, with the total badness reported before and after.
  RecoverFaces = 1,   ///< Edge swaps that reproduce the mesh's open faces, even at a loss of shape.
  SilentQuality = 2,  ///< Better shapes, without the report.
  BadJacobians = 3,   ///< Jacobian smoothing of the points of bad elements only.
  Legality = 4,       ///< Splits and swaps of illegal or very bad tetrahedra only.
};

/// The passes that improve a volume mesh in place. None of them changes the surface, a prism or a
/// pyramid, or turns a valid mesh into an invalid one. All expect `Mesh::BuildSurfaceTables` to
/// have run, and end early on a stop request.
class VolumeOptimizer {
public:
  explicit VolumeOptimizer(Mesh& target) : mesh(target), badness(target) {}

  /// Moves each inner point to where the badness of its tetrahedra is least. A point with an
  /// inverted tetrahedron is first put into the kernel of its star, if there is one.
  void ImproveMesh(VolumeGoal goal);

  /// Moves each inner point to where the Jacobian badness of its elements is least, which also
  /// sees the curved edges of second-order tetrahedra.
  void ImproveMeshJacobian(VolumeGoal goal);

  /// Collapses the edges whose removal lowers the mean badness around them. Compresses the mesh.
  void CombineImprove(VolumeGoal goal);

  /// Puts new points on inner edges of the worst and the illegal tetrahedra. Compresses the mesh.
  void SplitImprove(VolumeGoal goal);

  /// Replaces the tetrahedra around an inner edge by better ones without it. Compresses the mesh.
  void SwapImprove(VolumeGoal goal);

  /// Replaces two tetrahedra with a common face by three around the edge through that face.
  void SwapImprove2(VolumeGoal goal);

  /// Runs the pass of a letter: m or M `ImproveMesh`, j `ImproveMeshJacobian`, c `CombineImprove`,
  /// d `SplitImprove`, s `SwapImprove`, t `SwapImprove2`. Any other letter does nothing.
  void RunPass(char letter, VolumeGoal goal);

  /// Whether a pass of this optimiser has replaced an element.
  bool HasReconnected() const { return changes > 0; }

private:
  /// Ends a pass that has reconnected tetrahedra, once the mesh is in its final order.
  void Finish(const TetEditor& editor);

  Mesh& mesh;
  BadnessTable badness;
  int changes = 0;
};

}  // namespace kelmor
