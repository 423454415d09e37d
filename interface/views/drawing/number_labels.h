#pragma once

#include <array>
#include <vector>

#include "foundation/geometry/vec3d.h"
#include "interface/views/drawing/opengl.h"

namespace kelmor {

/// Writes numbers at points of the picture drawn so far, in the current colour. A number appears
/// whole if its point can be seen, and otherwise not at all: under the plain depth test a slanted
/// surface would swallow its last digits.
class NumberLabels {
public:
  NumberLabels();

  void Draw(const Point3d& p, int number) const;

private:
  bool IsVisible(const Point3d& p) const;

  SavedState state;
  std::array<GLdouble, 16> modelView = {};
  std::array<GLdouble, 16> projection = {};
  Viewport viewport = CurrentViewport();
  std::vector<GLfloat> depths;
};

}  // namespace kelmor
