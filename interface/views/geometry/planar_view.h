#pragma once

#include "interface/views/visual_scene.h"

namespace kelmor {

/// Shows the boundary curves of the planar geometry, which must exist.
class VisualSceneGeometry2d : public VisualScene {
public:
  /// Fits the whole geometry, whatever the mode.
  void Rebuild(ZoomMode zoom) override;
  void Draw() override;
};

inline VisualSceneGeometry2d planarView;

}  // namespace kelmor
