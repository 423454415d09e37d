#pragma once

#include <mutex>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/vec2d.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// The neighbourhood of one base line, as the 2D mesher saw it.
struct LocalFrontPicture {
  Array<Point3d> points;
  Array<Point2d> planePoints;  ///< As many as `points`.
  Array<IndexPair> lines;      ///< Pairs of valid point numbers. Line 1 is the base line.
  int oldLineCount = 0;        ///< The lines after these are the new ones of the chosen rule.
};

/// Hands the latest step of the 2D mesher from the worker thread to the view that draws it.
class PublishedFront {
public:
  void Set(const LocalFrontPicture& latest);
  LocalFrontPicture Get() const;

private:
  mutable std::mutex mutex;
  LocalFrontPicture picture;
};

extern PublishedFront surfaceMeshingFront;

/// The mesher's pause point. While `multithread.drawing` is set it asks for a redraw, pauses the
/// job if `stop` or the test mode asks for it, and waits until the window ends the pause or stops
/// the job. Only a worker thread waits: the window's own thread could never be told to go on.
void RedrawAndWait(bool stop);

}  // namespace kelmor
