#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

// What the window and the worker know of each other.
//
// A job changes the mesh and the geometry in place, far too often to lock for each change. So the
// two threads take turns: the window asks for a `JobPause`, and the worker grants it at its next
// `StopRequested`, which it calls only where its data is fit to be read.

namespace kelmor {

/// A text that one thread may set while another reads it.
class SharedText {
public:
  SharedText& operator=(std::string_view value) {
    const std::lock_guard lock(mutex);
    text = value;
    return *this;
  }

  std::string Get() const {
    const std::lock_guard lock(mutex);
    return text;
  }

private:
  mutable std::mutex mutex;
  std::string text;
};

/// The record of the running job. The script sees the six integers as `multithread_` variables.
struct MultithreadStatus {
  std::atomic<int> pause = 0;      ///< the surface mesher waits while this is set
  std::atomic<int> testmode = 0;   ///< the surface mesher pauses at every step
  std::atomic<int> redraw = 0;     ///< the window redraws at its next poll
  std::atomic<int> drawing = 0;    ///< the surface mesher shows its steps
  std::atomic<int> terminate = 0;  ///< the user asked the job to stop; see `StopRequested`
  std::atomic<int> running = 0;    ///< a job owns the mesh and the geometries
  std::atomic<double> percent = 0;
  SharedText task;
};

inline MultithreadStatus multithread;

/// Has the window redraw its view at the next poll.
inline void RequestRedraw() { multithread.redraw = 1; }

/// Makes the calling thread the worker while it lives.
class WorkerScope {
public:
  WorkerScope();
  ~WorkerScope();
  WorkerScope(const WorkerScope&) = delete;
  WorkerScope& operator=(const WorkerScope&) = delete;
};

bool OnWorkerThread();

/// Holds the worker still, so that the window can read what the job owns:
///
///     if (const JobPause pause; pause) Draw(mesh);
///
/// It is granted at once when there is no worker, and may be nested. It is false when the worker
/// reached no safe point in time; the window then tries again later rather than freeze. Take it
/// before any `SyncLock`, and never wait for the worker while holding it.
class JobPause {
public:
  explicit JobPause(std::chrono::milliseconds patience = std::chrono::milliseconds(100));
  ~JobPause();
  JobPause(const JobPause&) = delete;
  JobPause& operator=(const JobPause&) = delete;

  explicit operator bool() const { return granted; }

  /// A safe point: the worker waits here while a pause is wanted.
  static void Offer() {
    if (wanted.load(std::memory_order_relaxed) > 0) [[unlikely]] {
      Park();
    }
  }

private:
  friend class SafePointWatch;
  friend class WorkerScope;

  static void Park();

  static inline std::atomic<int> wanted = 0;
  bool granted = false;
};

/// Is told of every safe point that its thread reaches while it lives. The window stops or reads a
/// job wherever it happens to be; through this, a test does so at a moment that it can repeat.
/// Not for a job on the worker thread.
class SafePointWatch {
public:
  SafePointWatch();
  virtual ~SafePointWatch();
  SafePointWatch(const SafePointWatch&) = delete;
  SafePointWatch& operator=(const SafePointWatch&) = delete;

  virtual void OnSafePoint() = 0;
};

/// Whether the user has asked the job to stop. Cheap enough for inner loops.
///
/// This is also a safe point, at which the window may read the mesh and the geometry: they may be
/// unfinished here, but no record may name a point or an element that does not exist.
inline bool StopRequested() {
  JobPause::Offer();
  return multithread.terminate.load(std::memory_order_relaxed) != 0;
}

}  // namespace kelmor
