#include "interface/commands/command_package.h"

#include <tcl.h>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/trace_file.h"
#include "foundation/text/files.h"
#include "interface/commands/draw_area_callbacks.h"
#include "interface/commands/job_runner.h"
#include "interface/platform/leak_check.h"

namespace kelmor {
namespace {

constexpr double initialPercent = 20;

/// A script may call `exit` at any time, and the worker must not outlive the objects it works on.
void BeforeExit(ClientData /*data*/) {
  StopJobAndWait();
  // A run that ends before it has placed its files leaves none of them.
  DiscardHeldFiles();
  debugFile.Stream().flush();
  CheckForLeaks();
}

}  // namespace

bool InitCommandPackage(Tcl_Interp* interp) {
  for (const auto table : {
           FileCommands,
           CsgCommands,
           JobCommands,
           MeshCommands,
           MeshSizeCommands,
           RefinementCommands,
           ParameterCommands,
           StlCommands,
           ViewCommands,
           MeshDoctorCommands,
           SolutionCommands,
       }) {
    RegisterCommands(interp, table());
  }
  if (!InitDrawArea(interp, ViewCallbacks())) return false;

  multithread.drawing = 1;
  multithread.percent = initialPercent;
  LinkJobStatus(interp);
  Tcl_CreateExitHandler(BeforeExit, nullptr);

  // Without its trace file a run goes on as before; the traces are only for developers.
  static_cast<void>(debugFile.Open("test.out"));
  debugOut = &debugFile.Stream();
  return true;
}

}  // namespace kelmor
