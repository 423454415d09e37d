#pragma once

#include <string_view>

namespace kelmor {

/// The width of a character of the views' font, in pixels.
constexpr int bitmapFontWidth = 8;

/// Turns the X font into display lists of the current OpenGL context. Without any font, texts are
/// left out.
void LoadBitmapFont();

/// Draws a text at the raster position and advances it. Characters beyond ASCII become blanks.
void DrawBitmapText(std::string_view text);

/// Draws a text that starts at a point in model-view coordinates, in the current colour. Both forms
/// may be compiled into a display list.
void DrawBitmapText(double x, double y, double z, std::string_view text);

}  // namespace kelmor
