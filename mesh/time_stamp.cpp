/*
 * Keeps the program's single change counter in an atomic.
 */
#include "mesh/time_stamp.h"

#include <atomic>

namespace kelmor {
namespace {

std::atomic<int> latestStamp = 0;

}  // namespace

int GetTimeStamp() { return latestStamp.load(std::memory_order_relaxed); }

// `fetch_add` returns the old value, so adding 1 makes the first stamp 1.
int NextTimeStamp() { return latestStamp.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace kelmor
