#pragma once

#include <utility>

#include "foundation/containers/array.h"
#include "interface/views/drawing/display_list.h"
#include "interface/views/visual_scene.h"

namespace kelmor {

class CsgModel;

/// Shows the top-level objects of the solid geometry, the transparent ones over the others.
class VisualSceneGeometry : public VisualScene {
public:
  /// Fits the whole model, whatever the mode.
  void Rebuild(ZoomMode zoom) override;
  void Draw() override;

  /// Notes the surface and draws the picture, which does not depend on it.
  void SelectSurface(int surface);

private:
  void DrawEntries(const CsgModel& model, bool transparent);

  /// One for each top-level entry, by geometry generation and change count.
  Array<DisplayList<std::pair<int, int>>> entryLists;
  int selectedSurface = 0;
};

inline VisualSceneGeometry csgView;

}  // namespace kelmor
