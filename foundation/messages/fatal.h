#pragma once

namespace kelmor {

/// Flushes every stream and ends the process with code 1. The caller has printed why.
///
/// Safe on either thread: it runs no destructors, which would pull the global objects from under
/// the other one.
[[noreturn]] void FatalExit();

}  // namespace kelmor
