/*
 * Turns a pass letter into a call of the matching member function, and does the bookkeeping that
 * closes a reconnecting pass.
 */
#include "meshing/optimize/volume_optimizer.h"

#include "meshing/optimize/tet_editor.h"

namespace kelmor {

void VolumeOptimizer::RunPass(char letter, VolumeGoal goal) {
  struct Pass {
    char letter;
    void (VolumeOptimizer::*run)(VolumeGoal);
  };
  static constexpr Pass passes[] = {
      {'m', &VolumeOptimizer::ImproveMesh},         {'M', &VolumeOptimizer::ImproveMesh},
      {'j', &VolumeOptimizer::ImproveMeshJacobian}, {'c', &VolumeOptimizer::CombineImprove},
      {'d', &VolumeOptimizer::SplitImprove},        {'s', &VolumeOptimizer::SwapImprove},
      {'t', &VolumeOptimizer::SwapImprove2}};
  for (const Pass& pass : passes) {
    if (pass.letter == letter) (this->*pass.run)(goal);
  }
}

// Takes back the badness table that the pass lent to its editor, so the editor must have made its
// last change before.
void VolumeOptimizer::Finish(const TetEditor& editor) {
  changes += editor.ChangeCount();
  badness.Reclaim();
}

}  // namespace kelmor
