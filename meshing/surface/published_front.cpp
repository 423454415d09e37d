/*
 * Passes copies of a picture between threads under a lock, and holds up the mesher while a pause
 * lasts.
 */
#include "meshing/surface/published_front.h"

#include <chrono>
#include <thread>

#include "foundation/messages/job_status.h"

namespace kelmor {

PublishedFront surfaceMeshingFront;

void PublishedFront::Set(const LocalFrontPicture& latest) {
  const std::lock_guard lock(mutex);
  picture = latest;
}

LocalFrontPicture PublishedFront::Get() const {
  const std::lock_guard lock(mutex);
  return picture;
}

void RedrawAndWait(bool stop) {
  if (!multithread.drawing) return;
  RequestRedraw();
  if (stop || multithread.testmode) multithread.pause = 1;
  // Checks every 2 ms; a stop request ends the wait even if the pause stays set.
  while (OnWorkerThread() && multithread.pause && !StopRequested()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace kelmor
