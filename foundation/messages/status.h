#pragma once

#include <string>
#include <string_view>

#include "foundation/messages/job_status.h"

// The task text and percent that the window shows, as a stack of nested operations.

namespace kelmor {

/// Replaces the current status text.
void SetStatus(std::string_view text);
/// Saves the current status text ("idle" at first) and shows this one.
void PushStatus(std::string_view text);
void PushStatusWithTrace(std::string_view text);
/// Shows the saved text again, at 100 percent.
void PopStatus();

inline void SetStatusPercent(double percent) {
  multithread.percent.store(percent, std::memory_order_relaxed);
}

/// `PushStatusWithTrace` now, `PopStatus` on every way out.
class StatusScope {
public:
  explicit StatusScope(std::string_view text) { PushStatusWithTrace(text); }
  ~StatusScope() { PopStatus(); }
  StatusScope(const StatusScope&) = delete;
  StatusScope& operator=(const StatusScope&) = delete;
};

/// Shows a task text for one stage and then the former one, leaving stack and percent alone.
class TaskScope {
public:
  explicit TaskScope(std::string_view text) : saved(multithread.task.Get()) {
    multithread.task = text;
  }
  ~TaskScope() { multithread.task = saved; }
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;

private:
  std::string saved;
};

}  // namespace kelmor
