/*
 * Keeps the nested status texts under one mutex and copies the current one to `multithread.task`,
 * where the window reads it.
 */
#include "foundation/messages/status.h"

#include <mutex>
#include <vector>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

std::mutex statusMutex;
std::vector<std::string> statusStack;
std::string currentStatus = "idle";

// The caller holds `statusMutex`, which keeps the two copies in step.
void Show(std::string_view text) {
  currentStatus = text;
  multithread.task = text;
}

}  // namespace

void SetStatus(std::string_view text) {
  const std::lock_guard lock(statusMutex);
  Show(text);
}

void PushStatus(std::string_view text) {
  const std::lock_guard lock(statusMutex);
  statusStack.push_back(currentStatus);
  Show(text);
}

void PushStatusWithTrace(std::string_view text) {
  PushStatus(text);
  PrintFunctionStart(text);
}

void PopStatus() {
  SetStatusPercent(100);
  const std::lock_guard lock(statusMutex);
  if (statusStack.empty()) {
    PrintWarning("PopStatus failed");
    return;
  }
  // The view points into the top entry, so the entry may go only after `Show` has copied it.
  Show(statusStack.back());
  statusStack.pop_back();
}

}  // namespace kelmor
