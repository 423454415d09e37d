/*
 * Announces topology updates, and returns a face as three vertices when its stored fourth is 0,
 * else four.
 */
#include "mesh/mesh_topology.h"

#include "foundation/messages/messages.h"

namespace kelmor {

void MeshTopology::Update() { OutputMessage("Update mesh topology\n"); }

Array<int> MeshTopology::GetFaceVertices(int face) const {
  const auto [a, b, c, d] = faces[face];
  return d == 0 ? Array<int>{a, b, c} : Array<int>{a, b, c, d};
}

}  // namespace kelmor
