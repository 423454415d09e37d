#pragma once

struct Tcl_Interp;

namespace kelmor {

/// What the program does for its OpenGL widget. Each is called with the widget's context current.
struct DrawAreaCallbacks {
  /// The context is new, and has its font.
  void (*created)();
  /// Draws the picture into the back buffer.
  void (*display)();
  /// The widget has a new size in pixels; `display` follows.
  void (*reshape)(int width, int height);
  /// Like `display`, for a picture that goes onto paper.
  void (*print)();
};

/// Provides the widget command `togl`, whose widgets use the callbacks and have the sub-command
/// `Kl_WriteEPSFile`. Where the display has no OpenGL, creating a widget is a Tcl error. The
/// callbacks must live as long as the interpreter.
[[nodiscard]] bool InitDrawArea(Tcl_Interp* interp, const DrawAreaCallbacks& callbacks);

/// Makes the drawing area's OpenGL context current; false when there is no drawing area.
[[nodiscard]] bool MakeDrawAreaCurrent();

/// Draws the picture now, when there is a drawing area.
void RenderDrawArea();

}  // namespace kelmor
