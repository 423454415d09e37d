#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "foundation/flags/flags.h"
#include "foundation/messages/fatal.h"
#include "interface/commands/command_package.h"

extern "C" int Tix_Init(Tcl_Interp* interp);

namespace kelmor {

namespace embedded {
extern const std::string_view builtInScript;
}  // namespace embedded

namespace {

/// Each pass of the optimiser frees its tables and the next makes the like. Left to itself, the
/// allocator hands that memory to the system in between, and pays for every page of it again.
void KeepFreedMemory() {
#ifdef __GLIBC__
  constexpr int megabyte = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, 32 * megabyte);
  mallopt(M_TRIM_THRESHOLD, 256 * megabyte);
#endif
}

/// The parameters that name a file. A name such as "2" stays that text, rather than becoming the
/// number that the script would read back as "2.000000".
constexpr std::string_view fileParameters[] = {"geofile", "meshfilename", "volfilename", "script"};

void ReadCommandLine(int count, char** arguments) {
  for (int i = 1; i < count; ++i) {
    const std::string_view argument = arguments[i];
    if (argument.starts_with('-')) {
      commandLineFlags.SetCommandLineFlag(argument);
      const std::size_t equals = argument.find('=');
      const std::string_view name = argument.substr(1, equals - 1);
      if (equals != std::string_view::npos && std::ranges::count(fileParameters, name) > 0) {
        commandLineFlags.SetFlag(name, argument.substr(equals + 1));
      }
    } else {
      commandLineFlags.SetFlag("geofile", argument);
    }
  }
}

bool InitInterpreter(Tcl_Interp* interp) {
  const auto fail = [&](std::string_view stage) {
    std::cerr << "Problem in " << stage << ": \n" << Tcl_GetStringResult(interp) << std::endl;
    return false;
  };
  if (Tcl_Init(interp) != TCL_OK) return fail("Tcl_Init");
  if (Tk_Init(interp) != TCL_OK) return fail("Tk_Init");
  if (Tix_Init(interp) != TCL_OK || !InitCommandPackage(interp)) return fail("Tix_Init");
  if (!Kl_Vis_Init(interp)) return fail("Kl_Vis_Init");
  Tcl_StaticPackage(interp, "Tk", Tk_Init, Tk_SafeInit);
  return true;
}

/// Builds the window and runs it until it is gone. Returns the program's exit code.
int Run(Tcl_Interp* interp) {
  if (!InitInterpreter(interp)) {
    std::cerr << "Exit Kelmor due to initialization problem" << std::endl;
    return EXIT_FAILURE;
  }
  const std::string_view script = embedded::builtInScript;
  if (Tcl_EvalEx(interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL) !=
      TCL_OK) {
    std::cout << "Error in Tcl-Script:\n"
              << "result = " << Tcl_GetStringResult(interp) << '\n'
              << "in line " << Tcl_GetErrorLine(interp) << std::endl;
    return EXIT_FAILURE;
  }
  Tk_MainLoop();
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace kelmor

int main(int count, char** arguments) {
  kelmor::KeepFreedMemory();
  kelmor::ExitWhenMemoryRunsOut();
  std::cout << "KELMOR V4.1" << std::endl;
  kelmor::ReadCommandLine(count, arguments);
  std::cout << "using internal Tcl-script" << std::endl;

  Tcl_FindExecutable(arguments[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  const int code = kelmor::Run(interp);
  Tcl_DeleteInterp(interp);
  // Unlike a return, this runs the exit handler that ends a job.
  Tcl_Exit(code);
}
