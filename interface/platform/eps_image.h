#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace kelmor {

/// Red, green and blue of each pixel, row by row from the bottom, as OpenGL reads them.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> samples;
};

/// Writes the image as Encapsulated PostScript, one point to a pixel.
void WriteEps(std::ostream& out, const RgbImage& image);

}  // namespace kelmor
