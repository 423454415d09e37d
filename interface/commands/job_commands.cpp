// The commands that start, stop and watch jobs.

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "foundation/messages/timer.h"
#include "foundation/text/numbers.h"
#include "geometry/csg/generate_mesh_csg.h"
#include "geometry/planar/generate_mesh_2d.h"
#include "interface/commands/command_package.h"
#include "interface/commands/current_objects.h"
#include "interface/commands/job_runner.h"
#include "interface/commands/parameter_commands.h"
#include "mesh/meshing_parameters.h"
#include "mesh/quality.h"
#include "meshing/optimize/element_badness.h"
#include "refinement/refinement.h"
#include "stl/generate_mesh_stl.h"

namespace kelmor {
namespace {

/// The status is polled ten times a second; a count that is one poll old does no harm.
constexpr std::chrono::milliseconds statusPatience(20);

/// The time stamp of the mesh on which the window last counted the quality classes itself.
int countedQualityStamp = 0;

struct MeshingRequest {
  MeshingStep first = MeshingStep::AnalyseGeometry;
  MeshingStep last = MeshingStep::OptimizeVolume;
  std::string optimizeSteps;
};

constexpr std::string_view stepNames = "ag, me, ms, os, mv and ov";

/// A wrong name is reported and stands for step 0, which comes before all others.
MeshingStep ParseMeshingStep(const std::string& name) {
  constexpr std::array<std::string_view, 6> names = {"ag", "me", "ms", "os", "mv", "ov"};
  const auto found = std::find(names.begin(), names.end(), name);
  if (found != names.end()) return static_cast<MeshingStep>(found - names.begin() + 1);
  OutputMessage("TCL TK ERROR, wrong meshing value, return='" + name + "'\n");
  return MeshingStep{};
}

MeshingRequest ParseRequest(const Call& call) {
  MeshingRequest request;
  if (call.WordCount() == 1) {
    request.last = ParseMeshingStep(call.Word(1));
  } else if (call.WordCount() == 2 || call.WordCount() == 3) {
    request = {ParseMeshingStep(call.Word(1)), ParseMeshingStep(call.Word(2)), call.Word(3)};
  }
  return request;
}

MeshingOutcome RunPipeline(const MeshingRequest& request) {
  switch (LoadedGeometryKind()) {
    case GeometryKind::Stl:
      return GenerateMeshSTL(*currentStlGeometry, currentMesh, request.first, request.last,
                             request.optimizeSteps);
    case GeometryKind::Planar:
      return GenerateMesh2d(*currentGeometry2d, currentMesh, meshingParameters);
    case GeometryKind::Csg:
      break;
  }
  return GenerateMeshCsg(*currentCsgModel, currentMesh, request.first, request.last);
}

bool HasElements(const Mesh* mesh) {
  return mesh != nullptr && !(mesh->surfaceElements.Empty() && mesh->volumeElements.Empty());
}

MeshingOutcome OutcomeOfRepair(bool valid) {
  if (StopRequested()) return MeshingOutcome::Stopped;
  return valid ? MeshingOutcome::Done : MeshingOutcome::Failed;
}

MeshingOutcome ValidateSecondOrderJob() {
  return OutcomeOfRepair(Refinement::ValidateSecondOrder(*currentMesh.Get()));
}

MeshingOutcome GenerateMeshJob(const MeshingRequest& request) {
  StartTimer();
  const TaskScope task("Generate Mesh");
  const MeshingOutcome outcome = RunPipeline(request);
  if (outcome == MeshingOutcome::Failed) return outcome;

  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  if (outcome == MeshingOutcome::Done && request.last >= MeshingStep::MeshSurface &&
      !HasElements(mesh.get())) {
    PrintError("The mesh has no elements");
    return MeshingOutcome::Failed;
  }
  if (!meshingParameters.secondorder || !mesh) return outcome;

  // A mesh that is called done has no inverted element and conforms.
  const bool valid = RefinementOfLoadedGeometry()->MakeValidSecondOrder(*mesh);
  return outcome == MeshingOutcome::Done ? OutcomeOfRepair(valid) : outcome;
}

/// A failed job has said why; the console must not go on to call it done.
void ReportMeshingTime(MeshingOutcome outcome) {
  if (outcome == MeshingOutcome::Failed) return;
  const std::string_view end = outcome == MeshingOutcome::Done ? "done" : "stopped";
  PrintMessage(1, "Meshing ", end, ", time = ", ElapsedSeconds(), " sec");
}

/// A job on the worker thread tells its outcome through `status_outcome`; one that has run in the
/// command itself can do better.
Reply StartJob(Job job, std::string_view failureText) {
  RunJob(std::move(job));
  const bool failed = !meshingParameters.parthread && LastJobOutcome() != MeshingOutcome::Done;
  return failed ? Reply::Error(failureText) : Reply{};
}

Reply GenerateMesh(const Call& call) {
  SetSTLParameters(call);
  SetMeshingParameters(call);
  // A step that is no step would make a job that does nothing, or all, and call it done.
  for (int word = 1; word <= std::min(call.WordCount(), 2); ++word) {
    if (ParseMeshingStep(call.Word(word)) == MeshingStep{}) {
      return Reply::Error("\"" + call.Word(word) + "\" is no meshing step: the steps are " +
                          std::string(stepNames));
    }
  }
  const MeshingRequest request = ParseRequest(call);
  if (request.first > request.last) {
    return Reply::Error("The steps are given backwards: " + call.Word(1) + " comes after " +
                        call.Word(2) + "; the steps in order are " + std::string(stepNames));
  }
  const bool continuesMesh =
      request.first > MeshingStep::AnalyseGeometry && LoadedGeometryKind() != GeometryKind::Planar;
  if (continuesMesh && !currentMesh.Get()) return Reply::Error(needsMeshText);
  // The classes of the mesh that the job is about to change; its optimiser counts its own, and
  // whatever it leaves is counted once it is over.
  elementQualityClasses.Clear();
  countedQualityStamp = 0;
  return StartJob({[request] { return GenerateMeshJob(request); }, ReportMeshingTime},
                  "Meshing failed");
}

Reply ValidateSecondOrder(const Call& /*call*/) {
  return StartJob({ValidateSecondOrderJob, {}}, "Some elements are still invalid");
}

Reply StopMeshing(const Call& /*call*/) {
  multithread.terminate = 1;
  return {};
}

std::string_view OutcomeName(std::optional<MeshingOutcome> outcome) {
  if (!outcome) return "none";
  if (outcome == MeshingOutcome::Done) return "done";
  return outcome == MeshingOutcome::Stopped ? "stopped" : "failed";
}

/// While a job works, the classes are those that its optimiser counted last. Otherwise they are
/// those of the mesh as it now is: a mesh that has changed since they were counted, by a job, a
/// refinement or a repair, is counted anew.
void RenewQualityClasses(const Mesh* mesh) {
  if (JobRunning()) return;
  if (mesh == nullptr) {
    elementQualityClasses.Clear();
  } else if (mesh->timeStamp != countedQualityStamp) {
    // Summing the badness is what counts the elements into their classes; the sum is not shown.
    static_cast<void>(TotalBadness(mesh->points, mesh->volumeElements));
    countedQualityStamp = mesh->timeStamp;
  }
}

void PublishMeshCounts(const Call& call) {
  const std::shared_ptr<const Mesh> mesh = currentMesh.Get();
  RenewQualityClasses(mesh.get());
  call.SetGlobal("status_np", std::to_string(mesh ? mesh->points.Size() : 0));
  call.SetGlobal("status_ne", std::to_string(mesh ? mesh->volumeElements.Size() : 0));
  call.SetGlobal("status_nse", std::to_string(mesh ? mesh->surfaceElements.Size() : 0));

  std::string classes;
  for (const int count : elementQualityClasses) classes += " " + std::to_string(count);
  for (int i = elementQualityClasses.Size(); i < qualityClassCount; ++i) classes += " 0";
  call.SetGlobal("status_tetqualclasses", classes);
}

Reply ReadStatus(const Call& call) {
  if (const JobPause pause(statusPatience); pause) PublishMeshCounts(call);
  call.SetGlobal("status_filename", geometryFileName);
  call.SetGlobal("status_working", JobRunning() ? "working" : "       ");
  call.SetGlobal("status_task", multithread.task.Get());
  call.SetGlobal("status_percent", FormatFixed(multithread.percent));
  call.SetGlobal("status_outcome", OutcomeName(LastJobOutcome()));
  call.SetGlobal("status_unfinished", UnfinishedFileNote());
  return {};
}

constexpr Command commands[] = {
    {"Kl_GenerateMesh", GenerateMesh, Needs::Idle, "?firstStep? ?lastStep? ?letters?"},
    {"Kl_ValidateSecondOrder", ValidateSecondOrder, needsIdleMesh},
    {"Kl_StopMeshing", StopMeshing},
    {"Kl_ReadStatus", ReadStatus},
};

}  // namespace

std::span<const Command> JobCommands() { return commands; }

}  // namespace kelmor
