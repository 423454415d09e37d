#pragma once

#include <functional>
#include <optional>

#include "foundation/geometry/box3d.h"
#include "interface/views/drawing/color_map.h"
#include "interface/views/drawing/matrix4.h"
#include "interface/views/drawing/picking.h"
#include "interface/views/plane.h"

namespace kelmor {

/// What `VisualScene::Rebuild` is to do with the view.
enum class ZoomMode { Keep = 0, All = 1, Center = 2 };

enum class ScaleLabels { Linear, Logarithmic };

/// The base of all views, and itself the plain view, which shows only the coordinate cross.
///
/// All views share one transformation, so an object that was turned in one stays turned in the
/// next. They run on the window's thread, and whoever calls them holds a `JobPause`.
class VisualScene {
public:
  // The perspective of the drawing area.
  static constexpr double fieldOfViewDegrees = 20;
  static constexpr double nearPlane = 0.1;
  static constexpr double farPlane = 10;

  /// From 0 for black to 1 for white.
  static inline double backgroundGrey = 0;

  virtual ~VisualScene() = default;

  /// Fits the shared transformation to what the view shows. Needs no OpenGL context.
  virtual void Rebuild(ZoomMode zoom);
  /// Draws the whole picture, and leaves OpenGL's state as it found it.
  virtual void Draw();
  /// Picks at a pixel of the drawing area, y counted downwards.
  virtual void MouseDblClick(int /*x*/, int /*y*/) {}

  /// Follows a drag of the mouse; mode 'r' rotates, 'm' moves and 'z' zooms.
  static void MouseMove(int oldx, int oldy, int newx, int newy, char mode);

protected:
  /// Makes the sphere around the box the object's extent. A point counts as having radius 1.
  static void SetExtent(const Box3d& box);
  /// Fits the extent into the picture, and drops the user's rotation, move and zoom.
  static void UpdateViewMatrices();
  /// Fits the extent into the picture, under the user's rotation, move and zoom.
  static void UpdateCentering();

  /// Whether this is the first call, the geometry has been replaced since the last one, or `stamp`,
  /// a counter of the view's data, has changed.
  bool GeometryChanged(int stamp);

  /// Clears the picture, and runs `drawObject` in the object's coordinates with the light on.
  /// What it changes of OpenGL's state is undone.
  static void DrawPicture(const std::function<void()>& drawObject);
  /// The picture of a view that has nothing to show.
  static void DrawEmptyPicture();
  /// `PickAtPixel` in the object's coordinates.
  static PickResult Pick(int x, int y, const std::function<void()>& drawObject);

  /// The clipping plane, if it is switched on.
  static std::optional<Plane> ClippingPlane();
  /// Has it cut what follows. Call it in the object's coordinates.
  static void ApplyClippingPlane();

  /// The colour that stands out most against the background.
  static Color Foreground() { return Color::Grey(1 - backgroundGrey); }
  /// Gives the next vertex the colour of a value, and its coordinate in the colour texture.
  void SetColorForValue(double value, const ValueRange& range) const;

  // These two go on top of the finished picture.

  /// The bar uses the colour texture while that is switched on.
  void DrawColorScale(const ValueRange& range, ScaleLabels labels = ScaleLabels::Linear) const;
  /// Draws nothing unless the parameters ask for the cross.
  static void DrawCoordinateCross();

  static inline Point3d viewCenter;
  static inline double viewRadius = 1;

  /// Whether low values are red and high ones blue.
  bool invertColors = false;

private:
  static constexpr double eyeDistance = 6;

  static void ApplyLightAndMaterial();
  static void LoadTransformation();

  static inline Matrix4 translationMatrix = Matrix4::Translation({0, 0, -eyeDistance});
  static inline Matrix4 rotationMatrix;
  static inline Matrix4 centeringMatrix;

  int rebuildStamp = -1;
  int rebuildGeneration = -1;
};

}  // namespace kelmor
