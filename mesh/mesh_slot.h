#pragma once

#include <memory>
#include <mutex>

#include "mesh/mesh.h"

namespace kelmor {

/// Holds the current mesh, if there is one. A job may replace it while the window draws the old
/// one, which lives until its last reader lets go. Safe on any thread.
class MeshSlot {
public:
  /// The current mesh, or null.
  std::shared_ptr<Mesh> Get() const {
    const std::lock_guard lock(mutex);
    return current;
  }

  /// Makes `mesh` current and returns it; null empties the slot.
  std::shared_ptr<Mesh> Replace(std::shared_ptr<Mesh> mesh) {
    const std::lock_guard lock(mutex);
    current.swap(mesh);
    return current;
  }

  /// Makes a new empty mesh current and returns it.
  std::shared_ptr<Mesh> ReplaceByEmpty() { return Replace(std::make_shared<Mesh>()); }

private:
  mutable std::mutex mutex;
  std::shared_ptr<Mesh> current;
};

}  // namespace kelmor
