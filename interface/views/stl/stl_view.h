#pragma once

#include "foundation/containers/array.h"
#include "interface/views/drawing/display_list.h"
#include "interface/views/visual_scene.h"

namespace kelmor {

class STLGeometry;

/// Shows the STL geometry with its edges, charts, meshed lines and marks, and turns a double-click
/// into the doctor's selection. It keeps no copy: each picture is of the geometry as it is.
class VisualSceneSTLMeshing : public VisualScene {
public:
  /// Fits the whole geometry, around the corner last picked when the mode is Center.
  void Rebuild(ZoomMode zoom) override;
  void Draw() override;
  void MouseDblClick(int x, int y) override;

private:
  /// `sizes` holds the mesh size at each point, or nothing for the plain colours.
  void DrawFilledTriangles(const STLGeometry& geometry, const Array<double>& sizes) const;
  /// The shown triangle at a pixel, or 0.
  static int PickTriangle(const STLGeometry& geometry, int x, int y);

  int pickedtrig = 0;  ///< May be of an earlier geometry.
  int pickednode = 1;
};

/// Shows the bare triangles of the STL geometry. No name selects this view.
class VisualSceneSTLGeometry : public VisualScene {
public:
  void Rebuild(ZoomMode zoom) override;
  void Draw() override;

private:
  DisplayList<int> triangleList;  ///< By the number of rebuilds.
  int rebuildCount = 0;
};

inline VisualSceneSTLMeshing stlView;
inline VisualSceneSTLGeometry plainStlView;

}  // namespace kelmor
