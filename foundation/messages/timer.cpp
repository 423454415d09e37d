/*
 * Measures job time from one shared start, atomic so that one thread may restart the clock while
 * another reads it.
 */
#include "foundation/messages/timer.h"

#include <atomic>
#include <chrono>

namespace kelmor {
namespace {

using Clock = std::chrono::steady_clock;

// Before the first `StartTimer`, time counts from program start.
std::atomic<Clock::time_point> timerStart = Clock::now();

}  // namespace

void StartTimer() { timerStart = Clock::now(); }

double ElapsedSeconds() {
  const Clock::duration elapsed = Clock::now() - timerStart.load();
  return 0.001 * std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

}  // namespace kelmor
