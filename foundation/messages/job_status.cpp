#include "foundation/messages/job_status.h"

#include <cassert>
#include <condition_variable>

#include "foundation/messages/sync_lock.h"

namespace kelmor {
namespace {

std::mutex turnMutex;
std::condition_variable turnChanged;
bool workerHasTurn = false;
thread_local bool isWorker = false;
thread_local SafePointWatch* watch = nullptr;

void TakeTurn(const std::atomic<int>& pausesWanted) {
  std::unique_lock lock(turnMutex);
  turnChanged.wait(lock, [&] { return pausesWanted == 0; });
  workerHasTurn = true;
}

void GiveUpTurn() {
  const std::lock_guard lock(turnMutex);
  workerHasTurn = false;
  turnChanged.notify_all();
}

}  // namespace

WorkerScope::WorkerScope() {
  isWorker = true;
  TakeTurn(JobPause::wanted);
}

WorkerScope::~WorkerScope() {
  GiveUpTurn();
  isWorker = false;
}

bool OnWorkerThread() { return isWorker; }

JobPause::JobPause(std::chrono::milliseconds patience) {
  std::unique_lock lock(turnMutex);
  ++wanted;
  granted = turnChanged.wait_for(lock, patience, [] { return !workerHasTurn; });
  if (!granted && --wanted == 0) turnChanged.notify_all();
}

JobPause::~JobPause() {
  const std::lock_guard lock(turnMutex);
  if (granted && --wanted == 0) turnChanged.notify_all();
}

void JobPause::Park() {
  // The window goes on to take the mesh lock, so a worker that holds it must not wait here.
  if (SyncLock::AnyHeld()) return;
  if (watch != nullptr) watch->OnSafePoint();
  if (!isWorker) return;
  GiveUpTurn();
  TakeTurn(wanted);
}

// A watch counts as a pause that is always wanted, so that safe points cost no more without one.
SafePointWatch::SafePointWatch() {
  assert(watch == nullptr && !isWorker);
  watch = this;
  ++JobPause::wanted;
}

SafePointWatch::~SafePointWatch() {
  --JobPause::wanted;
  watch = nullptr;
}

}  // namespace kelmor
