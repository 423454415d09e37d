#pragma once

struct Tcl_Interp;

namespace kelmor {

/// What the program does for its OpenGL widget. Each is called with the widget's context current.
struct DrawAreaCallbacks {
  /// Draws the picture into the back buffer; false when it cannot now, and the old one is to stay.
  bool (*display)();
  /// The widget has a new size in pixels; `display` follows.
  void (*reshape)(int width, int height);
  /// Like `display`, for a picture that goes onto paper.
  bool (*print)();
};

/// Provides the widget command `togl`, whose one widget uses the callbacks and has the sub-command
/// `Kl_WriteEPSFile`. Where the display has no OpenGL, creating the widget is a Tcl error.
[[nodiscard]] bool InitDrawArea(Tcl_Interp* interp, const DrawAreaCallbacks& callbacks);

/// Makes the drawing area's OpenGL context current; false when there is no drawing area.
[[nodiscard]] bool MakeDrawAreaCurrent();

/// Draws the picture now, when there is a drawing area.
void RenderDrawArea();

}  // namespace kelmor
