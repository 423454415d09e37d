#include "interface/platform/bitmap_text.h"

#include <GL/glx.h>

namespace kelmor {
namespace {

constexpr int firstGlyph = '!';
constexpr int lastGlyph = '~';

/// The display list of a character is this plus its code; 0 without a font.
GLuint fontListBase = 0;

}  // namespace

// Togl's own font loader crashes with the fonts of a current Tk, so this goes to X directly.
void LoadBitmapFont() {
  fontListBase = 0;
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr) return;
  XFontStruct* font = XLoadQueryFont(display, "8x13");
  if (font == nullptr) font = XLoadQueryFont(display, "fixed");
  if (font == nullptr) return;

  fontListBase = glGenLists(lastGlyph + 1);
  glXUseXFont(font->fid, firstGlyph, lastGlyph - firstGlyph + 1,
              static_cast<int>(fontListBase) + firstGlyph);
  XFreeFont(display, font);
}

void DrawBitmapText(std::string_view text) {
  if (fontListBase == 0) return;
  for (const char character : text) {
    if (character >= firstGlyph && character <= lastGlyph) {
      glCallList(fontListBase + character);
    } else {
      glBitmap(0, 0, 0, 0, bitmapFontWidth, 0, nullptr);
    }
  }
}

void DrawBitmapText(double x, double y, double z, std::string_view text) {
  glRasterPos3d(x, y, z);
  DrawBitmapText(text);
}

}  // namespace kelmor
