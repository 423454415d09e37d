#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mesh/meshing_job.h"

struct Tcl_Interp;

namespace kelmor {

// There is one job at a time. All of these are for the window's thread.

struct Job {
  /// Works on the current objects, which are its own until it returns.
  std::function<MeshingOutcome()> work;
  /// Runs after the running flag has been cleared, and so must not touch them. May be empty.
  std::function<void(MeshingOutcome)> report;
};

/// Raises the running flag and runs the job: on the worker thread when the meshing parameters ask
/// for it, else to its end before returning.
void RunJob(Job job);

/// How the last job ended; nothing while it runs, and when its mesh has since been replaced.
std::optional<MeshingOutcome> LastJobOutcome();
void ForgetJobOutcome();

constexpr std::string_view unfinishedText = "the mesh is unfinished: ";

/// Why the current mesh is not what its job set out to make ("a job is still working on it",
/// "meshing was stopped", "meshing failed"); empty when nothing speaks against it.
std::string UnfinishedMeshReason();

/// Marks that a file was written from an unfinished mesh. From then until the mesh is finished or
/// replaced, or the next job starts, the status bar says so: the note is "the mesh is unfinished: "
/// and the reason; it is empty at any other time.
void NoteUnfinishedFile();
std::string UnfinishedFileNote();

/// Asks a running job to stop, and waits until it has.
void StopJobAndWait();

/// Makes the six integers of `multithread` the Tcl variables `multithread_...`. While a job is at
/// work, only the job can clear the running flag.
void LinkJobStatus(Tcl_Interp* interp);

}  // namespace kelmor
