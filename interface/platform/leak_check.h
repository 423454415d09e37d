#pragma once

namespace kelmor {

/// In a build with the leak sanitizer, runs its check now rather than at the very end: by then the
/// OpenGL driver has been unloaded, and all that it still held looks lost. Otherwise does nothing.
void CheckForLeaks();

}  // namespace kelmor
