/*
 * Takes a copy of the matrices and depths of the finished picture, then tests each point against
 * that copy before writing its number.
 */
#include "interface/views/drawing/number_labels.h"

#include <GL/glu.h>

#include <algorithm>
#include <string>

namespace kelmor {

// Members are initialised in the order of their declaration: the OpenGL state is saved first, and
// `viewport` is known before `depths` is sized by it.
NumberLabels::NumberLabels() : depths(static_cast<std::size_t>(viewport.width) * viewport.height) {
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
  glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
  // Has to come after the picture is drawn, since the copy is not renewed.
  glReadPixels(0, 0, viewport.width, viewport.height, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
  glDisable(GL_DEPTH_TEST);
}

void NumberLabels::Draw(const Point3d& p, int number) const {
  if (IsVisible(p)) DrawText(p, std::to_string(number));
}

bool NumberLabels::IsVisible(const Point3d& p) const {
  const std::array<GLint, 4> window = {0, 0, viewport.width, viewport.height};
  Point3d at;
  gluProject(p.x, p.y, p.z, modelView.data(), projection.data(), window.data(), &at.x, &at.y,
             &at.z);
  // Put as a negation so that a coordinate that is not a number also counts as outside.
  if (!(at.x >= 0 && at.x < viewport.width && at.y >= 0 && at.y < viewport.height)) return false;

  // The point's own dot or the lines that meet in it cover its pixel, so look beside it too.
  constexpr int reach = 2;
  const int column = static_cast<int>(at.x);
  const int row = static_cast<int>(at.y);
  // The bounds keep the search inside the picture: at row 0 it covers rows 0 to 2.
  for (int y = std::max(row - reach, 0); y <= std::min(row + reach, viewport.height - 1); ++y) {
    for (int x = std::max(column - reach, 0); x <= std::min(column + reach, viewport.width - 1);
         ++x) {
      if (at.z <= depths[y * viewport.width + x]) return true;
    }
  }
  return false;
}

}  // namespace kelmor
