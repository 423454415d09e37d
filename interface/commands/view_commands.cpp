// The commands that set what the views show, and turn, fit and pick in them.

#include "interface/commands/command_package.h"
#include "interface/views/current_view.h"
#include "interface/views/geometry/csg_view.h"
#include "interface/views/geometry/special_points_view.h"
#include "interface/views/vis_parameters.h"

namespace kelmor {
namespace {

// Turns the words of Tcl commands into calls on the program's global views and their shared
// parameters. Setting parameters stores them and updates the background, but draws nothing here.
// The double click and the rebuild commands choose the view afresh through `SelectCurrentView`, so
// they act on the view that the stored `selectvisual` names by then. The table at the end ties
// each command name to its handler.
Reply SetVisParameters(const Call& call) {
  VisParameters& p = visParameters;
  // Each pair gives a Tcl option and the address that receives its value. The targets are globals,
  // not locals of this call. One option, `viewoptions.specpointvlen`, is kept by the special
  // points view itself and not in `p`.
  call.ReadOptions({
      {"selectvisual", &p.selectvisual},
      {"viewoptions.light.amb", &p.light.amb},
      {"viewoptions.light.diff", &p.light.diff},
      {"viewoptions.light.spec", &p.light.spec},
      {"viewoptions.light.locviewer", &p.light.locviewer},
      {"viewoptions.mat.shininess", &p.mat.shininess},
      {"viewoptions.mat.transp", &p.mat.transp},
      {"viewoptions.clipping.nx", &p.clipping.normal.x},
      {"viewoptions.clipping.ny", &p.clipping.normal.y},
      {"viewoptions.clipping.nz", &p.clipping.normal.z},
      {"viewoptions.clipping.dist", &p.clipping.dist},
      {"viewoptions.clipping.enable", &p.clipping.enable},
      {"viewoptions.whitebackground", &p.whitebackground},
      {"viewoptions.stereo", &p.stereo},
      {"viewoptions.drawcoordinatecross", &p.drawcoordinatecross},
      {"viewoptions.centerpoint", &p.centerpoint},
      {"viewoptions.colormeshsize", &p.colormeshsize},
      {"viewoptions.drawfilledtrigs", &p.drawfilledtrigs},
      {"viewoptions.drawbadels", &p.drawbadels},
      {"viewoptions.drawoutline", &p.drawoutline},
      {"viewoptions.drawedges", &p.drawedges},
      {"viewoptions.drawtets", &p.drawtets},
      {"viewoptions.drawprisms", &p.drawprisms},
      {"viewoptions.drawpyramids", &p.drawpyramids},
      {"viewoptions.drawidentified", &p.drawidentified},
      {"viewoptions.drawpointnumbers", &p.drawpointnumbers},
      {"viewoptions.drawedgenumbers", &p.drawedgenumbers},
      {"viewoptions.drawfacenumbers", &p.drawfacenumbers},
      {"viewoptions.drawelementnumbers", &p.drawelementnumbers},
      {"viewoptions.drawdomainsurf", &p.drawdomainsurf},
      {"viewoptions.drawtetsdomain", &p.drawtetsdomain},
      {"viewoptions.drawelement", &p.drawelement},
      {"viewoptions.drawededges", &p.drawededges},
      {"viewoptions.drawedpoints", &p.drawedpoints},
      {"viewoptions.drawedpointnrs", &p.drawedpointnrs},
      {"viewoptions.drawedtangents", &p.drawedtangents},
      {"viewoptions.specpointvlen", &specialPointsView.vectorLength},
      {"stloptions.showtrias", &p.showtrias},
      {"stloptions.showfilledtrias", &p.showfilledtrias},
      {"stloptions.showedges", &p.showedges},
      {"stloptions.showmarktrias", &p.showmarktrias},
      {"stloptions.showactivechart", &p.showactivechart},
      {"stloptions.chartnumber", &p.chartnumber},
      {"stloptions.chartnumberoffset", &p.chartnumberoffset},
  });
  // Has to follow `ReadOptions`, or the grey level would be taken from the previous setting. 1 is
  // white and 0 is black.
  VisualScene::backgroundGrey = p.whitebackground ? 1 : 0;
  return {};
}

// Goes to `VisualScene` itself, without choosing a view first as the double click does. Of the
// mode just the first character counts.
Reply MouseMove(const Call& call) {
  // An empty mode has its terminator there, which names no movement.
  VisualScene::MouseMove(call.Integer(1), call.Integer(2), call.Integer(3), call.Integer(4),
                         call.Word(5)[0]);
  return {};
}

Reply MouseDblClick(const Call& call) {
  // Choosing the view anew sends the pick to the right one even if the parameters have changed
  // since `currentView` was last set.
  SelectCurrentView().MouseDblClick(call.Integer(1), call.Integer(2));
  return {};
}

// With the mode as a template argument, each instance is a plain function that fits the command
// table and needs no word from the script.
template <ZoomMode Zoom>
Reply Rebuild(const Call& /*call*/) {
  SelectCurrentView().Rebuild(Zoom);
  return {};
}

Reply SelectSurface(const Call& call) {
  // Addresses the CSG view directly, whichever view is current.
  csgView.SelectSurface(call.Integer(1));
  return {};
}

// The words in a usage text stand in the order in which the handler numbers them: for
// `Kl_MouseMove`, `oldx` is word 1 and `mode` is word 5. Keep both in step.
constexpr Command commands[] = {
    {"Kl_SetVisParameters", SetVisParameters},
    {"Kl_MouseMove", MouseMove, Needs::DrawArea, "oldx oldy newx newy mode"},
    {"Kl_MouseDblClick", MouseDblClick, Needs::DrawArea | Needs::Pause, "x y"},
    {"Kl_ZoomAll", Rebuild<ZoomMode::All>, Needs::Pause},
    {"Kl_Center", Rebuild<ZoomMode::Center>, Needs::Pause},
    {"Kl_SelectSurface", SelectSurface, Needs::DrawArea | Needs::Pause, "surface"},
};

}  // namespace

// The span refers to a constant array of static lifetime, so it stays valid after the return.
std::span<const Command> ViewCommands() { return commands; }

}  // namespace kelmor
