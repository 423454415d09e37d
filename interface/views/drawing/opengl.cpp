#include "interface/views/drawing/opengl.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "interface/platform/bitmap_text.h"

namespace kelmor {

SavedState::SavedState() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

SavedState::~SavedState() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

Viewport CurrentViewport() {
  std::array<GLint, 4> viewport = {};
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  return {std::max(viewport[2], 1), std::max(viewport[3], 1)};
}

void EmitNormal(const Vec3d& normal) {
  // OpenGL would normalise too, but in single precision, where the normal of a tiny triangle is 0.
  const Vec3d unit = normal.Normalized();
  glNormal3d(unit.x, unit.y, unit.z);
}

void EmitTriangle(const Point3d& p1, const Point3d& p2, const Point3d& p3) {
  EmitNormal(Cross(p2 - p1, p3 - p1));
  for (const Point3d& p : {p1, p2, p3}) EmitVertex(p);
}

void UseMaterial(const Color& color) {
  glEnable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  const std::array rgba = {static_cast<GLfloat>(color.red), static_cast<GLfloat>(color.green),
                           static_cast<GLfloat>(color.blue), static_cast<GLfloat>(color.alpha)};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, rgba.data());
}

void UseVertexColors() {
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
}

void UseFlatColor(const Color& color) {
  glDisable(GL_LIGHTING);
  EmitColor(color);
}

void FillInLayer(double layer) {
  // The offset is counted in steps of the depth buffer, but depths are computed in single
  // precision, where the steps of a finer buffer would be lost.
  constexpr int floatBits = 24;
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  const double depthStepsPerLayer = std::ldexp(4, std::max(depthBits - floatBits, 0));
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(static_cast<GLfloat>(layer), static_cast<GLfloat>(depthStepsPerLayer * layer));
}

void LiftOffSurface() {
  // At the centre of the view this much of the depth range is about five pixels deep.
  constexpr double lift = 6e-5;
  glDepthRange(0, 1 - lift);
}

void DrawDot(const Point3d& p, double pixels) {
  glPointSize(static_cast<GLfloat>(pixels));
  const Primitives dot(GL_POINTS);
  EmitVertex(p);
}

void DrawText(const Point3d& p, std::string_view text) { DrawBitmapText(p.x, p.y, p.z, text); }

}  // namespace kelmor
