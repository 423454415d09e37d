#pragma once

#include <GL/gl.h>

namespace kelmor {

/// The colour ramp as a texture. Vertex colours are blended straight across a triangle; with the
/// texture each pixel gets the colour of its own value, in bands whose borders are contour lines.
class ColorTexture {
public:
  /// Switches texturing on, with this many colours, which are blended or stay apart.
  void Use(int colorCount, bool blended);

private:
  GLuint name = 0;  ///< Goes with the OpenGL context.
  int builtColorCount = 0;
};

}  // namespace kelmor
