#pragma once

#include "interface/views/visual_scene.h"

namespace kelmor {

/// Shows the surface mesher at work: the front around its base line where it lies on the object,
/// and in the middle of the picture the same front as the mesher sees it in the plane.
class VisualSceneSurfaceMeshing : public VisualScene {
public:
  /// Fits the STL geometry, or else the points of the mesh, whatever the mode.
  void Rebuild(ZoomMode zoom) override;
  void Draw() override;
};

inline VisualSceneSurfaceMeshing surfaceMeshingView;

}  // namespace kelmor
