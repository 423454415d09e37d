#pragma once

namespace kelmor {

/// Starts the clock of a job.
void StartTimer();

/// Wall-clock seconds since `StartTimer`, in whole milliseconds.
double ElapsedSeconds();

}  // namespace kelmor
