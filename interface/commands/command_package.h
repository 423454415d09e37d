#pragma once

#include <span>

#include "interface/commands/command.h"

namespace kelmor {

/// Registers the `Kl_` commands and the drawing area, links the job status to its Tcl variables and
/// opens the debug file. On failure the reason is the interpreter's result.
[[nodiscard]] bool InitCommandPackage(Tcl_Interp* interp);

/// Registers `Kl_Vis_Set` and `Kl_Vis_Field`, the commands of the solution view.
[[nodiscard]] bool Kl_Vis_Init(Tcl_Interp* interp);

// The tables that make up the package, each in the source file of its name.

std::span<const Command> FileCommands();
std::span<const Command> CsgCommands();
std::span<const Command> JobCommands();
std::span<const Command> MeshCommands();
std::span<const Command> MeshSizeCommands();
std::span<const Command> RefinementCommands();
std::span<const Command> ParameterCommands();
std::span<const Command> StlCommands();
std::span<const Command> ViewCommands();
std::span<const Command> MeshDoctorCommands();
std::span<const Command> SolutionCommands();

}  // namespace kelmor
