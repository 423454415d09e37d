/*
 * Reports the progress of the front as a log line and a job percentage, and stays silent while the
 * element count is unchanged.
 */
#include "meshing/volume/plot_statistics3d.h"

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"

namespace kelmor {

void TerminalPlotStatistics3d::Plot(const VolumeMeshingProgress& progress) {
  if (progress.elementCount == lastElementCount) return;
  lastElementCount = progress.elementCount;
  // Without a positive total nothing counts as left, which avoids a division by zero and reports
  // 100 percent.
  const double percentLeft =
      progress.totalVolume > 0 ? 100 * progress.frontVolume / progress.totalVolume : 0;
  PrintMessage(5, "El: ", progress.elementCount, " faces: ", progress.faceCount,
               " vol = ", percentLeft);
  multithread.percent = 100 - percentLeft;
}

}  // namespace kelmor
