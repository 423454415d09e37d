/*
 * Writes a PostScript header that describes the image, followed by its samples as hexadecimal
 * text, which the header's `readhexstring` consumes row by row.
 */
#include "interface/platform/eps_image.h"

#include <string>
#include <string_view>

namespace kelmor {
namespace {

// Has to be even, because the length is tested after each pair of digits. 72 digits hold 36
// samples, or 12 pixels.
constexpr std::size_t digitsPerLine = 72;

void WriteHexadecimal(std::ostream& out, const std::vector<std::uint8_t>& samples) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string line;
  for (const std::uint8_t sample : samples) {
    // The high digit comes first: 200 is 12 * 16 + 8 and gives "c8".
    line += digits[sample / 16];
    line += digits[sample % 16];
    if (line.size() == digitsPerLine) {
      out << line << '\n';
      line.clear();
    }
  }
  out << line << '\n';
}

}  // namespace

void WriteEps(std::ostream& out, const RgbImage& image) {
  const std::string size = std::to_string(image.width) + " " + std::to_string(image.height);
  out << "%!PS-Adobe-2.0 EPSF-1.2\n"
      << "%%Creator: Kelmor\n"
      << "%%BoundingBox: 0 0 " << size << "\n"
      << "%%EndComments\n"
      << "gsave\n"
      << "/row " << 3 * image.width << " string def\n"
      << size << " scale\n"
      << size << " 8 [" << image.width << " 0 0 " << image.height << " 0 0]\n"
      << "{currentfile row readhexstring pop} false 3 colorimage\n";
  // Has to follow the header directly, as the interpreter reads its data from the current place in
  // the file.
  WriteHexadecimal(out, image.samples);
  out << "grestore\n"
      << "showpage\n"
      << "%%EOF\n";
}

}  // namespace kelmor
