/*
 * Finds what lies under a pixel by running the caller's drawing code in OpenGL's selection mode,
 * with the projection narrowed to that pixel, and taking the nearest named hit. A pass whose hits
 * overflow the buffer is repeated with a larger one. Each pass puts the projection matrix back
 * afterwards, while the model-view matrix is used as the caller left it.
 */
#include "interface/views/drawing/picking.h"

#include <GL/glu.h>

#include <array>
#include <vector>

namespace kelmor {
namespace {

/// What OpenGL writes for a hit while its name stack holds one name.
struct HitRecord {
  GLuint nameCount;
  GLuint minDepth;
  GLuint maxDepth;
  GLuint name;
};

constexpr int wordsPerHit = sizeof(HitRecord) / sizeof(GLuint);
constexpr std::size_t initialHitCapacity = 2500;
constexpr std::size_t maxHitCapacity = 1 << 24;

/// The number of hits, or a negative one when they do not fit.
int RecordHits(int x, int y, const std::function<void()>& draw, std::vector<HitRecord>& hits) {
  std::array<GLint, 4> viewport = {};
  std::array<GLdouble, 16> projection = {};
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  glGetDoublev(GL_PROJECTION_MATRIX, projection.data());

  glSelectBuffer(static_cast<GLsizei>(wordsPerHit * hits.size()), &hits.front().nameCount);
  glRenderMode(GL_SELECT);
  glInitNames();
  // glLoadName is an error while the name stack is empty, so one name must be pushed before
  // drawing.
  glPushName(0);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // OpenGL counts y upwards: in a viewport 600 pixels high, y = 10 becomes 590.
  gluPickMatrix(x, static_cast<double>(viewport[3]) - y, 1, 1, viewport.data());
  glMultMatrixd(projection.data());
  glMatrixMode(GL_MODELVIEW);
  draw();
  const int count = glRenderMode(GL_RENDER);

  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(projection.data());
  glMatrixMode(GL_MODELVIEW);
  return count;
}

}  // namespace

PickResult PickAtPixel(int x, int y, const std::function<void()>& draw) {
  std::vector<HitRecord> hits(initialHitCapacity);
  int count = RecordHits(x, y, draw, hits);
  while (count < 0) {
    // Tested before growing, so 10,240,000 records still grow to 81,920,000, the last size tried.
    if (hits.size() > maxHitCapacity) return {};
    hits.resize(8 * hits.size());
    count = RecordHits(x, y, draw, hits);
  }
  hits.resize(count);

  const HitRecord* nearest = nullptr;
  for (const HitRecord& hit : hits) {
    if (hit.name != 0 && (nearest == nullptr || hit.minDepth < nearest->minDepth)) nearest = &hit;
  }
  return {nearest != nullptr ? static_cast<int>(nearest->name) : 0, count};
}

}  // namespace kelmor
