#pragma once

namespace kelmor {

/// Flushes every stream and ends the process with code 1. The caller has printed why.
///
/// Safe on either thread: it runs no destructors, which would pull the global objects from under
/// the other one.
[[noreturn]] void FatalExit();

/// From now on, an allocation that the system refuses ends the process with code 1 and a message,
/// from either thread, rather than with an exception that nothing catches. The jobs refuse meshes
/// that would not fit beforehand, so this is the last resort.
void ExitWhenMemoryRunsOut();

}  // namespace kelmor
