#pragma once

namespace kelmor {

/// How far one run of the 3D advancing front has come.
struct VolumeMeshingProgress {
  /// Rule applications that gave a rule, and all of them.
  int successCount = 0;
  int trialCount = 0;
  /// Elements made by rules; those around an inner point are not counted.
  int elementCount = 0;
  int faceCount = 0;
  int qualityClass = 0;
  /// The volume enclosed by the front at the start, and now.
  double totalVolume = 1;
  double frontVolume = 0;
  double meshSize = 1;
};

/// Is told the progress after every rule trial.
class PlotStatistics3d {
public:
  virtual ~PlotStatistics3d() = default;
  virtual void Plot(const VolumeMeshingProgress& progress) = 0;
};

/// Prints a line and sets the job's percent whenever the element count has changed.
class TerminalPlotStatistics3d : public PlotStatistics3d {
public:
  void Plot(const VolumeMeshingProgress& progress) override;

private:
  int lastElementCount = -1;
};

}  // namespace kelmor
