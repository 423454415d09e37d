/*
 * Keeps the one transformation that the views share, and supplies the frame in which they draw and
 * pick. SetExtent stores the centre and radius, which UpdateCentering turns into a matrix and the
 * clipping plane reads too, so it has to run before UpdateViewMatrices. MouseMove changes the
 * rotation and translation alone. DrawPicture and Pick load the same product of these matrices, so
 * a click meets what was drawn there. The colour scale and the coordinate cross set up coordinates
 * of their own.
 */
#include "interface/views/visual_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "foundation/text/numbers.h"
#include "interface/commands/current_objects.h"
#include "interface/platform/bitmap_text.h"
#include "interface/views/drawing/opengl.h"
#include "interface/views/vis_parameters.h"

namespace kelmor {
namespace {

constexpr double degreesPerPixel = 0.5;
constexpr double zoomExponentPerPixel = 0.01;
/// A moved object follows the mouse in the plane that has this value in the depth buffer.
constexpr double moveDepth = 0.95;

/// The length that one pixel covers at this distance from the eye.
double PixelSize(double distance) {
  const double halfAngle = 0.5 * VisualScene::fieldOfViewDegrees * std::numbers::pi / 180;
  return 2 * distance * std::tan(halfAngle) / CurrentViewport().height;
}

/// The distance from the eye that has this value in the depth buffer.
constexpr double DistanceAtDepth(double depth) {
  constexpr double nearest = VisualScene::nearPlane;
  constexpr double farthest = VisualScene::farPlane;
  // Inverts the perspective depth: 0 gives 0.1, 1 gives 10, and moveDepth 0.95 gives 1 / (10 -
  // 0.95 * 9.9), about 1.68.
  return nearest * farthest / (farthest - depth * (farthest - nearest));
}

std::array<GLfloat, 4> GreyLight(double level) {
  const auto grey = static_cast<GLfloat>(level);
  return {grey, grey, grey, 1};
}

}  // namespace

void VisualScene::Rebuild(ZoomMode /*zoom*/) {
  SetExtent(Box3d());
  UpdateViewMatrices();
}

void VisualScene::Draw() { DrawEmptyPicture(); }

void VisualScene::MouseMove(int oldx, int oldy, int newx, int newy, char mode) {
  const double dx = static_cast<double>(newx) - oldx;
  const double dy = static_cast<double>(newy) - oldy;
  if (mode == 'r') {
    // Multiplying from the left turns the object about the screen's axes, whatever its rotation so
    // far. At half a degree per pixel, 180 pixels make a quarter turn.
    rotationMatrix = Matrix4::RotationY(degreesPerPixel * dx) *
                     Matrix4::RotationX(degreesPerPixel * dy) * rotationMatrix;
  } else if (mode == 'm') {
    const Vec3d shift = PixelSize(DistanceAtDepth(moveDepth)) * Vec3d(dx, -dy, 0);
    translationMatrix = Matrix4::Translation(shift) * translationMatrix;
  } else if (mode == 'z') {
    // Scales about the point eyeDistance in front of the eye. Scaling about the eye itself would
    // enlarge things and move them away alike, and leave the picture unchanged. Dragging up 100
    // pixels enlarges by e, about 2.7, and dragging back undoes it.
    translationMatrix = Matrix4::Translation({0, 0, -eyeDistance}) *
                        Matrix4::Scaling(std::exp(-zoomExponentPerPixel * dy)) *
                        Matrix4::Translation({0, 0, eyeDistance}) * translationMatrix;
  }
}

void VisualScene::SetExtent(const Box3d& box) {
  viewCenter = box.Center();
  // A radius of 0 would have UpdateCentering divide by zero.
  viewRadius = box.Diameter() > 0 ? 0.5 * box.Diameter() : 1;
}

void VisualScene::UpdateViewMatrices() {
  // The centred object has radius 1, so it lies 5 to 7 from the eye, between the near and far
  // planes. Its sphere spans asin(1/6), about 9.6 degrees, to each side, just inside half the
  // field of view.
  translationMatrix = Matrix4::Translation({0, 0, -eyeDistance});
  rotationMatrix = {};
  UpdateCentering();
}

void VisualScene::UpdateCentering() {
  centeringMatrix = Matrix4::Scaling(1 / viewRadius) * Matrix4::Translation(-Vec3d(viewCenter));
}

bool VisualScene::GeometryChanged(int stamp) {
  const bool changed = stamp != rebuildStamp || geometryGeneration != rebuildGeneration;
  // Both values are stored, so a change is reported once and the caller has to act on it then.
  // They belong to each view, so one that is shown later still notices a replaced geometry.
  rebuildStamp = stamp;
  rebuildGeneration = geometryGeneration;
  return changed;
}

void VisualScene::DrawPicture(const std::function<void()>& drawObject) {
  const SavedState state;
  const auto grey = static_cast<GLfloat>(backgroundGrey);
  glClearColor(grey, grey, grey, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_DITHER);
  // OpenGL transforms a light's position by the matrix that is current when it is set. The light
  // is therefore set under the identity, before the object's transformation is loaded, or it would
  // turn with the object.
  ApplyLightAndMaterial();
  LoadTransformation();
  drawObject();
}

void VisualScene::DrawEmptyPicture() {
  DrawPicture([] {});
  DrawCoordinateCross();
}

PickResult VisualScene::Pick(int x, int y, const std::function<void()>& drawObject) {
  return PickAtPixel(x, y, [&] {
    const SavedState state;
    LoadTransformation();
    drawObject();
  });
}

void VisualScene::ApplyLightAndMaterial() {
  // The light comes from over the viewer's right shoulder, however the object is turned.
  constexpr std::array<GLfloat, 4> towardsLight = {1, 3, 3, 0};
  constexpr double maxShininess = 128;
  glLoadIdentity();
  glLightfv(GL_LIGHT0, GL_POSITION, towardsLight.data());
  glLightfv(GL_LIGHT0, GL_AMBIENT, GreyLight(visParameters.light.amb).data());
  glLightfv(GL_LIGHT0, GL_DIFFUSE, GreyLight(visParameters.light.diff).data());
  glLightfv(GL_LIGHT0, GL_SPECULAR, GreyLight(visParameters.light.spec).data());
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, visParameters.light.locviewer ? GL_TRUE : GL_FALSE);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS,
              static_cast<GLfloat>(std::clamp(visParameters.mat.shininess, 0.0, maxShininess)));
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, GreyLight(1).data());
  // Centring and zoom scale the normals too, and lighting needs them at unit length.
  glEnable(GL_NORMALIZE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
}

void VisualScene::LoadTransformation() {
  glLoadMatrixd((translationMatrix * rotationMatrix * centeringMatrix).entries.data());
}

std::optional<Plane> VisualScene::ClippingPlane() {
  const VisParameters::Clipping& clipping = visParameters.clipping;
  if (!clipping.enable) return std::nullopt;
  const Vec3d normal = clipping.normal.Normalized();
  // A point p stays visible while normal * p + offset is at least 0. With normal (1, 0, 0), centre
  // (10, 0, 0), radius 5 and dist 0.5 the offset is 2.5 - 10 = -7.5, so x from 7.5 upwards
  // remains.
  return Plane{normal, clipping.dist * viewRadius - normal * Vec3d(viewCenter)};
}

void VisualScene::ApplyClippingPlane() {
  const std::optional<Plane> plane = ClippingPlane();
  if (!plane) return;
  const std::array equation = {plane->normal.x, plane->normal.y, plane->normal.z, plane->offset};
  glClipPlane(GL_CLIP_PLANE0, equation.data());
  glEnable(GL_CLIP_PLANE0);
}

void VisualScene::SetColorForValue(double value, const ValueRange& range) const {
  constexpr double textureMargin = 0.001;
  const double position = RampPosition(value, range, invertColors);
  glTexCoord1d(textureMargin + (1 - textureMargin) * position);
  EmitColor(RampColor(position));
}

void VisualScene::DrawColorScale(const ValueRange& range, ScaleLabels labels) const {
  // In the eye's coordinates, where the bar reaches from x = -1 to 1.
  constexpr double distance = 5;
  constexpr double labelY = 0.7;
  constexpr double bottomY = 0.75;
  constexpr double topY = 0.8;
  constexpr int intervals = 4;  // Those of the ramp, so the colour is linear within each.
  constexpr int labelDecimals = 4;
  const auto valueAt = [&](int i) {
    const double share = static_cast<double>(i) / intervals;
    // A logarithmic range of 0.01 to 100 gives 0.01, 0.1, 1, 10 and 100; its minimum must be
    // positive.
    return labels == ScaleLabels::Linear ? std::lerp(range.min, range.max, share)
                                         : range.min * std::pow(range.max / range.min, share);
  };
  // Values too small or too close for four decimals to tell apart are labelled in significant
  // digits.
  constexpr double smallestFixed = 0.01;
  const double largest = std::max(std::abs(range.min), std::abs(range.max));
  bool fixed = largest == 0 || largest >= smallestFixed;
  // In a logarithmic range of 1e-8 to 1 the first two labels, 1e-8 and 1e-6, would both read
  // 0.0000, so all five change format. Equal values may share a label, as when the range is a
  // single value.
  for (int i = 1; i <= intervals; ++i) {
    fixed = fixed &&
            (FormatFixed(valueAt(i - 1), labelDecimals) != FormatFixed(valueAt(i), labelDecimals) ||
             valueAt(i - 1) == valueAt(i));
  }
  const auto labelAt = [&](int i) {
    return fixed ? FormatFixed(valueAt(i), labelDecimals)
                 : FormatGeneral(valueAt(i), labelDecimals);
  };

  const SavedState state;
  glLoadIdentity();
  // The last label begins where the bar ends, and must still fit into the picture.
  const double width = CurrentViewport().width;
  const auto labelPixels = static_cast<double>((labelAt(intervals).size() + 1) * bitmapFontWidth);
  // The bar keeps at least a quarter of the width on each side of the middle. In 800 by 600
  // pixels, a label of 80 leaves 320, about 0.94 units, and the bar shrinks to that.
  const double room = std::max(0.5 * width - labelPixels, 0.25 * width) * PixelSize(distance);
  glScaled(std::min(room, 1.0), 1, 1);
  const auto xAt = [](int i) { return 2.0 * i / intervals - 1; };

  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  {
    const Primitives bar(GL_QUAD_STRIP);
    for (int i = 0; i <= intervals; ++i) {
      // The share stands in for the value, so the bar's colours are the same for both kinds of
      // labels.
      SetColorForValue(i, {0, intervals});
      EmitLine({xAt(i), bottomY, -distance}, {xAt(i), topY, -distance});
    }
  }

  glDisable(GL_TEXTURE_1D);
  UseFlatColor(Foreground());
  for (int i = 0; i <= intervals; ++i) DrawText({xAt(i), labelY, -distance}, labelAt(i));
}

void VisualScene::DrawCoordinateCross() {
  if (!visParameters.drawcoordinatecross) return;
  constexpr double axisPixels = 20;
  constexpr double marginPixels = 40;
  struct Axis {
    Point3d tip;
    const char* label;
  };
  constexpr std::array<Axis, 3> axes = {{{{1, 0, 0}, "x"}, {{0, 1, 0}, "y"}, {{0, 0, 1}, "z"}}};

  const SavedState state;
  const Viewport viewport = CurrentViewport();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // One unit is one pixel here, and a depth of 40 each way holds the 20-pixel axes in any
  // rotation.
  glOrtho(0, viewport.width, 0, viewport.height, -marginPixels, marginPixels);
  glMatrixMode(GL_MODELVIEW);
  const Matrix4 intoCorner =
      Matrix4::Translation({marginPixels, marginPixels, 0}) * Matrix4::Scaling(axisPixels);
  // Of the shared matrices just the rotation enters, so moving and zooming leave the cross alone.
  glLoadMatrixd((intoCorner * rotationMatrix).entries.data());

  UseFlatColor(Foreground());
  for (const Axis& axis : axes) {
    DrawText(axis.tip, axis.label);
    const Primitives line(GL_LINES);
    EmitLine({}, axis.tip);
  }

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
}

}  // namespace kelmor
