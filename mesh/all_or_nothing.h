#pragma once

#include <utility>

#include "foundation/messages/sync_lock.h"
#include "mesh/mesh.h"

namespace kelmor {

/// Runs `change`, which changes the mesh and returns whether it succeeded, and when it fails puts
/// the mesh back as it was, time stamp and all. A refinement that finds at its end that it cannot
/// keep its elements valid has by then changed all of them, and what it leaves may look whole.
/// Costs a copy of the mesh.
template <typename Change>
[[nodiscard]] bool AllOrNothing(Mesh& mesh, Change&& change) {
  Mesh before = mesh;
  if (std::forward<Change>(change)()) return true;
  const SyncLock lock(mesh.mutex);
  mesh = std::move(before);
  return false;
}

}  // namespace kelmor
