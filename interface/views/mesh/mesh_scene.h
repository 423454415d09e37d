#pragma once

#include "interface/views/mesh/mesh_drawing.h"
#include "interface/views/visual_scene.h"
#include "mesh/mesh.h"

namespace kelmor {

/// What the views of the current mesh have in common: following it as it grows, and picking.
class MeshScene : public VisualScene {
protected:
  enum class Clipping { Applied, Ignored };

  /// Takes the extent from the mesh, centred on its point `centerPoint` if there is such a point.
  /// In the mode `Keep` the picture stays put, unless the mesh is a new one or has grown by half.
  void FitToMesh(const Mesh& mesh, ZoomMode zoom, int centerPoint = 0);

  /// The nearest surface element at a pixel, of those that pass the filter.
  /// Nothing is hit when the mesh has changed since it was fitted: the user saw another picture.
  PickResult PickSurfaceElement(const Mesh& mesh, int x, int y, Clipping clipping,
                                const ElementFilter& shown = {}) const;

  /// `EmitSurfaceElement` in the colours of these sizes; without any, in the current colour.
  void EmitColoredBySize(const Mesh& mesh, const SurfaceElement& element,
                         const Array<double>& sizes, const ValueRange& range) const;

  /// Black on a filled surface. Without one, black lines would vanish on a black background.
  static Color OutlineColor(bool filled) { return filled ? colors::black : Foreground(); }

private:
  int viewStamp = 0;  ///< Of the mesh that the extent was taken from.
  // The views of the mesh share the transformation, and so what it was last fitted to.
  static inline int fittedMajorStamp = 0;
  static inline double fittedRadius = 0;
  static inline bool fittedDuringJob = false;
};

}  // namespace kelmor
