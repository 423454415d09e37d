/*
 * Keeps the colour ramp in a one-dimensional texture, built at first use and again when the number
 * of colours changes.
 */
#include "interface/views/drawing/color_texture.h"

#include <algorithm>
#include <vector>

#include "interface/views/drawing/color_map.h"

namespace kelmor {
namespace {

constexpr int maxColorCount = 1024;

void BuildColorTexture(int colorCount) {
  std::vector<GLubyte> texels;
  for (int i = 0; i < colorCount; ++i) {
    // Four colours sit at 0, 0.25, 0.5 and 0.75: red, yellow, green and cyan.
    const Color color = RampColor(static_cast<double>(i) / colorCount);
    for (const double channel : {color.red, color.green, color.blue, color.alpha}) {
      texels.push_back(static_cast<GLubyte>(255 * channel));
    }
  }
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, colorCount, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
}

}  // namespace

void ColorTexture::Use(int colorCount, bool blended) {
  // Needs a current context, so the name is made here and not on construction.
  if (name == 0) glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_1D, name);
  // Limited before the comparison, so that requests of 2000 and 3000 share one texture.
  const int count = std::clamp(colorCount, 1, maxColorCount);
  if (count != builtColorCount) BuildColorTexture(count);
  builtColorCount = count;

  const GLint filter = blended ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, filter);
  // The default filter expects mipmaps; with level 0 alone the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_TEXTURE_1D);
}

}  // namespace kelmor
