#pragma once

#include <mutex>

namespace kelmor {

using SyncMutex = std::recursive_mutex;

/// A scoped lock on a mutex that its holder may enter again:
///
///     const SyncLock lock(mesh.mutex);
class SyncLock {
public:
  explicit SyncLock(SyncMutex& target) : mutex(target) { Lock(); }
  /// Does not lock yet.
  SyncLock(SyncMutex& target, std::defer_lock_t) : mutex(target) {}
  ~SyncLock() { Unlock(); }
  SyncLock(const SyncLock&) = delete;
  SyncLock& operator=(const SyncLock&) = delete;

  /// Waits, without a time-out, until it holds the mutex.
  void Lock() {
    if (held) return;
    mutex.lock();
    held = true;
    ++heldByThisThread;
  }

  void Unlock() {
    if (!held) return;
    --heldByThisThread;
    held = false;
    mutex.unlock();
  }

  /// Whether the calling thread holds any such lock.
  static bool AnyHeld() { return heldByThisThread > 0; }

private:
  static inline thread_local int heldByThisThread = 0;

  SyncMutex& mutex;
  bool held = false;
};

}  // namespace kelmor
