#pragma once

namespace kelmor {

// One counter orders all changes in the program. A mesh takes a new stamp whenever it changes; what
// is derived from it remembers the stamp it was built for. Safe on any thread.

/// The latest stamp handed out; 0 at start.
int GetTimeStamp();

/// A stamp larger than every one before it.
int NextTimeStamp();

}  // namespace kelmor
