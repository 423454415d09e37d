// The commands that check the mesh, repair it and give it boundary conditions.

#include <optional>
#include <string>

#include "foundation/messages/messages.h"
#include "interface/commands/command_package.h"
#include "interface/commands/current_objects.h"
#include "interface/views/mesh/mesh_view.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {
namespace {

// Hands back its results through the caller's variables rather than the reply: words 1 to 4 name
// the variables for the smallest and largest face angle and the smallest and largest dihedral
// angle, each as text with one decimal. The mesh is used without a null test, so the table entry
// has to keep needsIdleMesh.
Reply MeshQuality(const Call& call) {
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  mesh->BuildSurfaceTables();
  const AngleStatistics angles = mesh->CalcAngleStatistics(meshingParameters.badellimit);
  call.SetCallerVariable(call.Word(1), OneDecimal(angles.minFaceAngle));
  call.SetCallerVariable(call.Word(2), OneDecimal(angles.maxFaceAngle));
  call.SetCallerVariable(call.Word(3), OneDecimal(angles.minDihedralAngle));
  call.SetCallerVariable(call.Word(4), OneDecimal(angles.maxDihedralAngle));
  return {};
}

// What it finds goes to the messages and the reply stays empty, so a script cannot tell a good
// surface from a bad one. It is more than a check, since it may turn surface elements.
Reply CheckSurfaceMesh(const Call& /*call*/) {
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  mesh->BuildSurfaceTables();
  mesh->FindOpenElements();
  // An already consistent surface keeps its orientation. After a repair the consistency test is
  // not repeated, and the overlap and crossing searches run in both cases.
  if (mesh->CheckConsistentBoundary() == BoundaryConsistency::Consistent) {
    PrintMessage(1, "surface mesh consistent");
  } else {
    PrintMessage(1, "surface mesh not consistent, triing orientation");
    mesh->OrientSurfaceElements();
  }
  mesh->CheckOverlappingBoundary();
  // The search of the volume step, which also finds bodies that cross where no two elements do.
  if (const std::optional<Point3d> crossing = mesh->FindSurfaceCrossing()) {
    PrintWarning("The surface passes through itself at ", *crossing);
  }
  return {};
}

Reply CheckVolumeMesh(const Call& /*call*/) {
  currentMesh.Get()->CheckVolumeMesh();
  return {};
}

template <void (Mesh::*Change)()>
Reply ChangeMeshIfAny(const Call& /*call*/) {
  // The pointer declared in the condition keeps the mesh alive during the change. Having no mesh
  // counts as nothing to do, which is why the table entries built from this template ask for
  // Needs::Idle and not for a mesh.
  if (const std::shared_ptr<Mesh> mesh = currentMesh.Get()) (*mesh.*Change)();
  return {};
}

Reply SplitToTets(const Call& /*call*/) {
  if (currentMesh.Get()->Split2Tets()) return {};
  return Reply::Error("Cannot split the mesh; see the console");
}

/// The face that word 2 names, if the mesh has it.
FaceDescriptor* NamedFace(const Call& call, const std::shared_ptr<Mesh>& mesh) {
  // Word 1 is the subcommand, so in "setbc 3 7" the face is 3 and word 3 holds the condition 7.
  const int face = call.Integer(2);
  // The mesh is tested before its faces are looked at. The result points into the mesh's own
  // array, so callers hold their shared pointer for as long as they use it.
  return mesh && mesh->faceDescriptors.InRange(face) ? &mesh->faceDescriptors[face] : nullptr;
}

// A missing mesh or an unknown face number changes nothing and still gives an empty reply.
Reply SetCondition(const Call& call) {
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  if (FaceDescriptor* face = NamedFace(call, mesh)) face->bcprop = call.Integer(3);
  return {};
}

// Answers 0 when there is no mesh or no such face, which a caller cannot tell apart from a stored
// condition of 0.
Reply GetCondition(const Call& call) {
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  const FaceDescriptor* face = NamedFace(call, mesh);
  return Reply::Result(face != nullptr ? face->bcprop : 0);
}

// Stores the number only after NamedFace has found it, so an unknown face leaves the earlier
// selection in place.
Reply SetActiveFace(const Call& call) {
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  if (NamedFace(call, mesh) != nullptr) meshView.SelectionIn(*mesh).face = call.Integer(2);
  return {};
}

Reply GetActiveFace(const Call& /*call*/) {
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  // Without a mesh the answer is the face number of a freshly made selection, so the default is
  // kept in MeshSelection alone.
  return Reply::Result(mesh ? meshView.SelectionIn(*mesh).face : MeshSelection().face);
}

Reply CountFaces(const Call& /*call*/) {
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  return Reply::Result(mesh ? mesh->faceDescriptors.Size() : 0);
}

Reply BoundaryConditions(const Call& call) {
  // Needs are given for each subcommand because they differ: setbc writes to the mesh and has to
  // wait for an idle program, while the others get by with a pause.
  static constexpr Command subCommands[] = {
      {"setbc", SetCondition, Needs::Idle, "face number"},
      {"getbc", GetCondition, Needs::Pause, "face"},
      {"setactive", SetActiveFace, Needs::Pause, "face"},
      {"getactive", GetActiveFace, Needs::Pause},
      {"getnfd", CountFaces, Needs::Pause},
  };
  if (call.WordCount() == 0) return Reply::Error("Kl_BCProp needs arguments");
  return RunSubCommand(call, subCommands);
}

// Handlers that dereference the current mesh untested are listed with needsIdleMesh. A new handler
// of that kind needs the same entry, or it would run on a null pointer.
constexpr Command commands[] = {
    {"Kl_MeshQuality", MeshQuality, needsIdleMesh,
     "minFaceVar maxFaceVar minDihedralVar maxDihedralVar"},
    {"Kl_CheckSurfaceMesh", CheckSurfaceMesh, needsIdleMesh},
    {"Kl_CheckVolumeMesh", CheckVolumeMesh, needsIdleMesh},
    {"Kl_DeleteVolMesh", ChangeMeshIfAny<&Mesh::DeleteVolumeElements>, Needs::Idle},
    {"Kl_SplitSeparatedFaces", ChangeMeshIfAny<&Mesh::SplitSeparatedFaces>, Needs::Idle},
    {"Kl_Split2Tets", SplitToTets, needsIdleMesh},
    {"Kl_BCProp", BoundaryConditions},
};

}  // namespace

std::span<const Command> MeshCommands() { return commands; }

}  // namespace kelmor
