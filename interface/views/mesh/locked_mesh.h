#pragma once

#include <memory>
#include <optional>

#include "foundation/messages/sync_lock.h"
#include "interface/commands/current_objects.h"
#include "mesh/mesh.h"

namespace kelmor {

/// The current mesh, if there is one, kept alive and locked while a view reads it.
class LockedMesh {
public:
  LockedMesh() {
    if (mesh) lock.emplace(mesh->mutex);
  }

  explicit operator bool() const { return mesh != nullptr; }
  Mesh& operator*() const { return *mesh; }
  Mesh* operator->() const { return mesh.get(); }

private:
  std::shared_ptr<Mesh> mesh = currentMesh.Get();
  std::optional<SyncLock> lock;
};

}  // namespace kelmor
