/*
 * Puts one Togl widget between the Tcl script and the program's drawing callbacks. `InitDrawArea`
 * has to run first: it replaces the handler of `togl` and registers the commands that Togl calls
 * back. When the script creates the widget, `CreateWidget` adds those commands as options, lets
 * the library do the work and then wraps the widget's own command. From then on display and
 * reshape events arrive at the handlers here, which forward them to the callbacks. All of them
 * share the one `drawArea`, whose `widget` tells whether there is anything to draw on.
 */
#include "interface/platform/draw_area.h"

#include <array>
#include <string>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "interface/platform/bitmap_text.h"
#include "interface/platform/eps_image.h"
#include "interface/platform/tcl_text.h"

// Last, because X11 defines macros such as None and Status.
#include <GL/glx.h>
#include <togl.h>

// Togl 2 calls back Tcl commands only, and cannot be given sub-commands. So `togl` is wrapped, to
// name the commands below as the widget's callbacks, and the widget's command is wrapped in turn.

namespace kelmor {
namespace {

struct DrawArea {
  DrawAreaCallbacks callbacks = {};
  Tcl_CmdInfo createWidget = {};   ///< The library's `togl`.
  Tcl_CmdInfo widgetCommand = {};  ///< The library's command for the widget.
  // Null until the creation callback sets it, and again after destruction or a failed creation.
  // `MakeDrawAreaCurrent` and `CreateWidget` rely on that.
  Togl* widget = nullptr;
};

DrawArea drawArea;

int Fail(Tcl_Interp* interp, std::string_view reason) {
  Tcl_SetObjResult(interp, ToTcl(reason));
  return TCL_ERROR;
}

// Expects a widget whose context is current; both callers see to that.
void FitToWidget() {
  drawArea.callbacks.reshape(Togl_Width(drawArea.widget), Togl_Height(drawArea.widget));
}

int DrawAreaCreated(ClientData /*data*/, Tcl_Interp* interp, int count, Tcl_Obj* const* words) {
  if (count != 2 || Togl_GetToglFromObj(interp, words[1], &drawArea.widget) != TCL_OK) {
    return TCL_ERROR;
  }
  // The font's display lists belong to a context, and `LoadBitmapFont` gives up when none is
  // current, so this comes first.
  Togl_MakeCurrent(drawArea.widget);
  LoadBitmapFont();
  FitToWidget();
  return TCL_OK;
}

int OnDisplay(ClientData /*data*/, Tcl_Interp* /*interp*/, int /*count*/,
              Tcl_Obj* const* /*words*/) {
  RenderDrawArea();
  return TCL_OK;
}

int OnReshape(ClientData /*data*/, Tcl_Interp* /*interp*/, int /*count*/,
              Tcl_Obj* const* /*words*/) {
  // The context is made current before `reshape` is called, as the callbacks are promised. Without
  // a widget, neither this nor the drawing does anything.
  if (MakeDrawAreaCurrent()) FitToWidget();
  RenderDrawArea();
  return TCL_OK;
}

int DrawAreaDestroyed(ClientData /*data*/, Tcl_Interp* /*interp*/, int /*count*/,
                      Tcl_Obj* const* /*words*/) {
  // From here on requests to draw are ignored, and the script may create another widget.
  drawArea.widget = nullptr;
  return TCL_OK;
}

struct Callback {
  const char* option;
  const char* command;
  Tcl_ObjCmdProc* handler;
};

// Read twice: `InitDrawArea` registers the commands, and `CreateWidget` passes their names as
// options. A row added here serves both.
constexpr std::array<Callback, 4> toglCallbacks = {{
    {"-createcommand", "::drawarea::create", DrawAreaCreated},
    {"-displaycommand", "::drawarea::display", OnDisplay},
    {"-reshapecommand", "::drawarea::reshape", OnReshape},
    {"-destroycommand", "::drawarea::destroy", DrawAreaDestroyed},
}};

RgbImage ReadBackBuffer() {
  RgbImage image{Togl_Width(drawArea.widget), Togl_Height(drawArea.widget), {}};
  // Starting with a `std::size_t` keeps the whole product out of `int`. An area of 1000 by 800
  // pixels takes 2,400,000 bytes.
  image.samples.resize(std::size_t{3} * image.width * image.height);
  glReadBuffer(GL_BACK);
  // By default OpenGL pads each row to a multiple of 4 bytes. A row of 5 pixels has 15 bytes and
  // would take 16, which would slant the image and run past the end of `samples`.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, image.samples.data());
  return image;
}

bool WriteEpsFile(const std::string& fileName) {
  // The printed picture is drawn into the back buffer and not swapped, so the screen does not show
  // it.
  if (!MakeDrawAreaCurrent() || !drawArea.callbacks.print()) return false;
  const RgbImage image = ReadBackBuffer();
  // Comes after the read, because it draws the usual picture over the printed one in the back
  // buffer.
  RenderDrawArea();
  return WriteFile(fileName, [&](std::ostream& out) { WriteEps(out, image); });
}

int WidgetCommand(ClientData /*data*/, Tcl_Interp* interp, int count, Tcl_Obj* const* words) {
  // Everything but the added sub-command goes on to the library with its own client data and
  // unchanged words.
  if (count < 2 || FromTcl(words[1]) != "Kl_WriteEPSFile") {
    const Tcl_CmdInfo& original = drawArea.widgetCommand;
    return original.objProc(original.objClientData, interp, count, words);
  }
  // The three words are the widget, the sub-command and the file name.
  if (count != 3) {
    Tcl_WrongNumArgs(interp, 2, words, "fileName");
    return TCL_ERROR;
  }
  const std::string fileName = FromTcl(words[2]);
  OutputMessage("Writing EPS file" + fileName);
  const bool written = WriteEpsFile(fileName);
  OutputMessage(".\n");
  return written ? TCL_OK : Fail(interp, "Cannot write the picture to " + fileName);
}

/// Gives an existing command another handler, and returns what it was.
Tcl_CmdInfo WrapCommand(Tcl_Interp* interp, const char* name, Tcl_ObjCmdProc* handler) {
  Tcl_CmdInfo original = {};
  Tcl_GetCommandInfo(interp, name, &original);
  // Starting from a copy keeps the client data and the delete procedure of the command, so just
  // its object handler changes.
  Tcl_CmdInfo wrapped = original;
  wrapped.objProc = handler;
  Tcl_SetCommandInfo(interp, name, &wrapped);
  return original;
}

/// Without a fitting visual Togl does not fail but ends the process, so this is asked first.
bool DisplayHasOpenGl(Tcl_Interp* interp) {
  Tk_Window mainWindow = Tk_MainWindow(interp);
  if (mainWindow == nullptr) return false;
  Display* display = Tk_Display(mainWindow);
  if (glXQueryExtension(display, nullptr, nullptr) == False) return false;
  // A list of attributes that `None` ends. The 1 belongs to `GLX_DEPTH_SIZE` and asks for a depth
  // buffer of at least one bit.
  std::array<int, 5> wanted = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
  XVisualInfo* visual = glXChooseVisual(display, Tk_ScreenNumber(mainWindow), wanted.data());
  if (visual == nullptr) return false;
  // It only mattered that there is a visual; the description belongs to the caller and has to be
  // freed.
  XFree(visual);
  return true;
}

int CreateWidget(ClientData /*data*/, Tcl_Interp* interp, int count, Tcl_Obj* const* words) {
  if (count < 2) return Fail(interp, "togl needs a path name");
  if (drawArea.widget != nullptr) return Fail(interp, "there is a drawing area already");
  if (!DisplayHasOpenGl(interp)) return Fail(interp, "the display has no OpenGL");

  std::vector<Tcl_Obj*> allWords(words, words + count);
  for (const Callback& callback : toglCallbacks) {
    allWords.push_back(ToTcl(callback.option));
    allWords.push_back(ToTcl(callback.command));
  }
  // New Tcl objects start with no references. Holding all words during the call keeps the library
  // from freeing one that is still in use; the release below then frees those that nobody else
  // holds.
  for (Tcl_Obj* word : allWords) Tcl_IncrRefCount(word);
  const Tcl_CmdInfo& original = drawArea.createWidget;
  const int code = original.objProc(original.objClientData, interp,
                                    static_cast<int>(allWords.size()), allWords.data());
  for (Tcl_Obj* word : allWords) Tcl_DecrRefCount(word);

  if (code == TCL_OK) {
    // The widget's command bears its path name and exists only once the library has succeeded, so
    // it cannot be wrapped earlier.
    drawArea.widgetCommand = WrapCommand(interp, Tcl_GetString(words[1]), WidgetCommand);
  } else {
    // The creation callback may have stored the widget before the failure. Left in place, it would
    // block every later attempt.
    drawArea.widget = nullptr;
  }
  return code;
}

}  // namespace

bool InitDrawArea(Tcl_Interp* interp, const DrawAreaCallbacks& callbacks) {
  if (Togl_Init(interp) != TCL_OK) return false;
  drawArea.callbacks = callbacks;
  // `Togl_Init` has to come before this, since it provides the command that is wrapped.
  drawArea.createWidget = WrapCommand(interp, "togl", CreateWidget);
  for (const Callback& callback : toglCallbacks) {
    Tcl_CreateObjCommand(interp, callback.command, callback.handler, nullptr, nullptr);
  }
  return true;
}

bool MakeDrawAreaCurrent() {
  if (drawArea.widget == nullptr) return false;
  Togl_MakeCurrent(drawArea.widget);
  return true;
}

void RenderDrawArea() {
  // Buffers are swapped only if `display` has drawn; otherwise the old picture stays on the
  // screen.
  if (MakeDrawAreaCurrent() && drawArea.callbacks.display()) Togl_SwapBuffers(drawArea.widget);
}

}  // namespace kelmor
