/*
 * Draws the current view for the window and for printing, in both cases only while a job is
 * paused. A display that gets no pause asks for another redraw; a print waits up to five seconds,
 * then gives up.
 */
#include "interface/commands/draw_area_callbacks.h"

#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "foundation/messages/job_status.h"
#include "interface/views/current_view.h"

namespace kelmor {
namespace {

constexpr double paperGrey = 1;
constexpr std::chrono::seconds printPatience(5);

void DrawAreaReshape(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // A height of 0 counts as 1, so a 300 by 0 window gives the ratio 300, not a division by zero.
  gluPerspective(VisualScene::fieldOfViewDegrees, static_cast<double>(width) / std::max(height, 1),
                 VisualScene::nearPlane, VisualScene::farPlane);
  glMatrixMode(GL_MODELVIEW);
}

bool DrawAreaDisplay() {
  const JobPause pause;
  if (!pause) {
    RequestRedraw();
    return false;
  }
  SelectCurrentView().Draw();
  return true;
}

bool DrawAreaRender() {
  const JobPause pause(printPatience);
  if (!pause) return false;
  const double screenGrey = std::exchange(VisualScene::backgroundGrey, paperGrey);
  SelectCurrentView().Draw();
  VisualScene::backgroundGrey = screenGrey;
  return true;
}

}  // namespace

DrawAreaCallbacks ViewCallbacks() { return {DrawAreaDisplay, DrawAreaReshape, DrawAreaRender}; }

}  // namespace kelmor
