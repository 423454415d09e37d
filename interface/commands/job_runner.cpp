/*
 * Runs one job at a time, on a worker thread or in the caller, and keeps its state. `RunJob` marks
 * the job as at work before it starts, `Perform` stores the outcome when the work returns, and
 * readers take both under one mutex. Tcl traces mirror the integers of `multithread`: a read
 * fetches the current value, and a write is checked and stored.
 */
#include "interface/commands/job_runner.h"

#include <tcl.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

#include "foundation/messages/job_status.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {
namespace {

struct JobState {
  // Stays joinable after its job has ended, until the next `RunJob` or `StopJobAndWait` joins it.
  std::thread worker;
  std::mutex mutex;  ///< Keeps the fields below in step with `multithread.running`.
  bool atWork = false;
  std::optional<MeshingOutcome> outcome;
  bool unfinishedFileWritten = false;  ///< Only for the window's thread.
};

JobState jobState;

void SetJobState(bool atWork, std::optional<MeshingOutcome> outcome) {
  const std::lock_guard lock(jobState.mutex);
  jobState.atWork = atWork;
  jobState.outcome = outcome;
  multithread.running = atWork ? 1 : 0;
}

void Perform(const Job& job) {
  const MeshingOutcome outcome = job.work();
  // Comes before the redraw request and the report, so both find the job already over.
  SetJobState(false, outcome);
  RequestRedraw();
  if (job.report) job.report(outcome);
}

void JoinWorker() {
  if (jobState.worker.joinable()) jobState.worker.join();
}

struct LinkedInteger {
  const char* name;
  std::atomic<int>* value;
};

// Tcl keeps pointers to these rows as client data, so the table must last as long as the traces.
constexpr std::array<LinkedInteger, 6> linkedIntegers = {{
    {"multithread_pause", &multithread.pause},
    {"multithread_testmode", &multithread.testmode},
    {"multithread_redraw", &multithread.redraw},
    {"multithread_drawing", &multithread.drawing},
    {"multithread_terminate", &multithread.terminate},
    {"multithread_running", &multithread.running},
}};

void Store(const LinkedInteger& link, int value) {
  const std::lock_guard lock(jobState.mutex);
  // If a script sets `multithread_running` to 0 during a job, the value is dropped here and
  // `Publish` then puts 1 back into the variable.
  if (link.value != &multithread.running || !jobState.atWork) *link.value = value;
}

void Publish(Tcl_Interp* interp, const LinkedInteger& link) {
  Tcl_SetVar2Ex(interp, link.name, nullptr, Tcl_NewIntObj(*link.value), TCL_GLOBAL_ONLY);
}

void Link(Tcl_Interp* interp, const LinkedInteger& link);

// Tcl_LinkVar would read and write the integers without synchronising with the worker.
char* OnAccess(ClientData data, Tcl_Interp* interp, const char* /*name*/, const char* /*element*/,
               int flags) {
  const auto& link = *static_cast<const LinkedInteger*>(data);
  if ((flags & TCL_TRACE_UNSETS) != 0) {
    // Unsetting a variable removes its traces, so it is made and traced again, unless the
    // interpreter itself is going away.
    if (Tcl_InterpDeleted(interp) == 0) Link(interp, link);
    return nullptr;
  }
  bool valid = true;
  if ((flags & TCL_TRACE_WRITES) != 0) {
    Tcl_Obj* written = Tcl_GetVar2Ex(interp, link.name, nullptr, TCL_GLOBAL_ONLY);
    int value = 0;
    valid = written != nullptr && Tcl_GetIntFromObj(nullptr, written, &value) == TCL_OK;
    if (valid) Store(link, value);
  }
  // Serves reads and writes alike. After a write of "abc" nothing was stored, so this restores the
  // old number before the error is returned.
  Publish(interp, link);
  return valid ? nullptr : const_cast<char*>("variable must have integer value");
}

void Link(Tcl_Interp* interp, const LinkedInteger& link) {
  Publish(interp, link);
  Tcl_TraceVar2(interp, link.name, nullptr,
                TCL_GLOBAL_ONLY | TCL_TRACE_READS | TCL_TRACE_WRITES | TCL_TRACE_UNSETS, OnAccess,
                const_cast<LinkedInteger*>(&link));
}

}  // namespace

void RunJob(Job job) {
  // Assigning to a `std::thread` that is still joinable would end the program.
  JoinWorker();
  jobState.unfinishedFileWritten = false;
  // Set before the thread starts, so the job counts as running as soon as this function returns.
  SetJobState(true, std::nullopt);
  if (!meshingParameters.parthread) {
    Perform(job);
    return;
  }
  jobState.worker = std::thread([job = std::move(job)] {
    const WorkerScope worker;
    Perform(job);
  });
}

std::optional<MeshingOutcome> LastJobOutcome() {
  const std::lock_guard lock(jobState.mutex);
  return jobState.outcome;
}

void ForgetJobOutcome() {
  const std::lock_guard lock(jobState.mutex);
  jobState.outcome.reset();
  jobState.unfinishedFileWritten = false;
}

std::string UnfinishedMeshReason() {
  const std::lock_guard lock(jobState.mutex);
  if (jobState.atWork) return "a job is still working on it";
  if (jobState.outcome == MeshingOutcome::Stopped) return "meshing was stopped";
  if (jobState.outcome == MeshingOutcome::Failed) return "meshing failed";
  return "";
}

void NoteUnfinishedFile() { jobState.unfinishedFileWritten = true; }

std::string UnfinishedFileNote() {
  const std::string reason = UnfinishedMeshReason();
  // Forgets the mark for good, so a later reason cannot bring back a note about an old file.
  if (reason.empty()) jobState.unfinishedFileWritten = false;
  return jobState.unfinishedFileWritten ? std::string(unfinishedText) + reason : "";
}

void StopJobAndWait() {
  multithread.terminate = 1;
  // Must precede the join, which would wait forever on a job that stayed paused.
  multithread.pause = 0;
  JoinWorker();
}

void LinkJobStatus(Tcl_Interp* interp) {
  for (const LinkedInteger& link : linkedIntegers) Link(interp, link);
}

}  // namespace kelmor
