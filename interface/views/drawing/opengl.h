#pragma once

#include <GL/gl.h>

#include <string_view>

#include "foundation/geometry/vec3d.h"
#include "interface/views/drawing/color_map.h"

// OpenGL in the program's own types. All of it needs a current context.

namespace kelmor {

/// The vertices given while it lives form primitives of one kind:
///
///     const Primitives lines(GL_LINES);
class Primitives {
public:
  explicit Primitives(GLenum kind) { glBegin(kind); }
  ~Primitives() { glEnd(); }
  Primitives(const Primitives&) = delete;
  Primitives& operator=(const Primitives&) = delete;
};

/// Undoes, when it ends, every change to OpenGL's settings and to the model-view matrix.
class SavedState {
public:
  SavedState();
  ~SavedState();
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;
};

/// The size of the drawing area, in pixels.
struct Viewport {
  int width = 1;
  int height = 1;
};

Viewport CurrentViewport();

inline void EmitVertex(const Point3d& p) { glVertex3d(p.x, p.y, p.z); }
/// Of any length.
void EmitNormal(const Vec3d& normal);
inline void EmitColor(const Color& color) {
  glColor4d(color.red, color.green, color.blue, color.alpha);
}
inline void EmitLine(const Point3d& from, const Point3d& to) {
  EmitVertex(from);
  EmitVertex(to);
}
/// With its right-hand normal.
void EmitTriangle(const Point3d& p1, const Point3d& p2, const Point3d& p3);

/// What follows is lit, and has this colour whatever colours its vertices are given.
void UseMaterial(const Color& color);
/// What follows is lit, and has the colours of its vertices.
void UseVertexColors();
/// What follows has exactly this colour. For lines, points and text, which have no normal.
void UseFlatColor(const Color& color);

/// Pushes the filled polygons that follow away from the eye, by about `layer` pixels' worth of
/// their slope. Lines on them then stay visible, and so do coincident polygons of a lower layer.
void FillInLayer(double layer);
/// Draws what follows a little nearer to the eye, so that the surface on which a thick line or a
/// dot lies does not cut into it.
void LiftOffSurface();

void DrawDot(const Point3d& p, double pixels);
void DrawText(const Point3d& p, std::string_view text);

}  // namespace kelmor
