// The commands that set the local size of the current mesh, for refinement and later steps.

#include "foundation/messages/messages.h"
#include "geometry/csg/model/csg_model.h"
#include "interface/commands/command_package.h"
#include "interface/commands/current_objects.h"
#include "interface/views/mesh/mesh_view.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {
namespace {

// One row joins the word a caller types, the kind of entity the mesh expects, and the member of
// MeshSelection that holds the selected number. A further kind takes a row here and no new branch
// in RestrictH.
struct SelectionKind {
  std::string_view name;
  SizeSelection kind;
  int MeshSelection::*number;
};

constexpr SelectionKind selectionKinds[] = {
    {"face", SizeSelection::Face, &MeshSelection::face},
    {"edge", SizeSelection::Edge, &MeshSelection::edge},
    {"element", SizeSelection::SurfaceElement, &MeshSelection::element},
    {"point", SizeSelection::Point, &MeshSelection::point},
};

// Sets a size at whatever is currently selected in the view. Both words are optional, and any
// count other than two returns quietly without a change, as does a first word that matches no row.
Reply RestrictH(const Call& call) {
  if (call.WordCount() != 2) return {};
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  const double h = call.Number(2);
  for (const SelectionKind& selection : selectionKinds) {
    if (call.Word(1) != selection.name) continue;
    OutputMessage(Join("Restrict h at ", selection.name, " to ", h, "\n"));
    // The call binds before the member access, so this reads the member that the row points to:
    // for "edge" it is the edge number of this mesh's selection.
    const int number = meshView.SelectionIn(*mesh).*selection.number;
    // Entity numbers count from one, so a lower number means that nothing is selected. The size
    // must be positive as well; "face 0" prints the message above but restricts nothing.
    if (number >= 1 && h > 0) mesh->RestrictLocalHAt(selection.kind, number, h);
  }
  return {};
}

Reply ToggleAnisotropy(const Call& call) {
  if (call.WordCount() != 1 || call.Word(1) != "edge") return {};
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  const int edge = meshView.SelectionIn(*mesh).edge;
  // An edge consists of many segments, and each one with the selected number is flipped by itself.
  // Running the command twice therefore restores the earlier state, and an edge with mixed flags
  // stays mixed.
  for (Segment& segment : mesh->segments) {
    if (segment.edgenr == edge) segment.flags.anisotropic = !segment.flags.anisotropic;
  }
  return {};
}

Reply LoadMeshSize(const Call& call) {
  return currentMesh.Get()->LoadMeshSize(call.Word(1)) ? Reply{} : CannotLoad(call.Word(1));
}

// Uses the mesh size last copied into the parameters and does not read the options variables
// itself. The global size is set first, so that the local sizes are calculated with the new value
// in place.
Reply MeshSizeFromSurfaceMesh(const Call& /*call*/) {
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  mesh->SetGlobalH(meshingParameters.meshsize);
  mesh->CalcLocalH();
  return {};
}

template <auto Singularities>
Reply RestrictAtSingularities(const Call& /*call*/) {
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  // The model is dereferenced first and the member pointer then picks the list. Taking that
  // pointer as an auto parameter lets edges and points share this body although their element
  // types may differ.
  for (const auto& singularity : *currentCsgModel.*Singularities) {
    singularity.SetMeshSize(*mesh, meshingParameters.meshsize);
  }
  return {};
}

constexpr Command commands[] = {
    {"Kl_RestrictH", RestrictH, needsIdleMesh, "?face|edge|element|point? ?h?"},
    {"Kl_Anisotropy", ToggleAnisotropy, needsIdleMesh, "?edge?"},
    {"Kl_LoadMeshSize", LoadMeshSize, needsIdleMesh, "fileName"},
    {"Kl_MeshSizeFromSurfaceMesh", MeshSizeFromSurfaceMesh, needsIdleMesh},
    {"Kl_SingularEdgeMS", RestrictAtSingularities<&CsgModel::singularEdges>, needsIdleMesh},
    {"Kl_SingularPointMS", RestrictAtSingularities<&CsgModel::singularPoints>, needsIdleMesh},
};

}  // namespace

std::span<const Command> MeshSizeCommands() { return commands; }

}  // namespace kelmor
