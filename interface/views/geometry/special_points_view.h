#pragma once

#include <tuple>

#include "interface/views/visual_scene.h"

namespace kelmor {

/// Shows what the first meshing steps found: the special points with their tangents, and the
/// segments and points of the mesh.
class VisualSceneSpecPoints : public VisualScene {
public:
  void Rebuild(ZoomMode zoom) override;
  void Draw() override;

  double vectorLength = 0;  ///< Of the tangents, in the units of the model.

private:
  /// The mesh's major time stamp, the number of special points, and whether there were segments.
  std::tuple<int, int, bool> fittedFor;
};

inline VisualSceneSpecPoints specialPointsView;

}  // namespace kelmor
