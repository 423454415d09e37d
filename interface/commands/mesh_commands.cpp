// The commands that check the mesh, repair it and give it boundary conditions.

#include <string>

#include "foundation/messages/messages.h"
#include "interface/commands/command_package.h"
#include "interface/commands/current_objects.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {
namespace {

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

Reply CheckSurfaceMesh(const Call& /*call*/) {
  const std::shared_ptr<Mesh> mesh = currentMesh.Get();
  mesh->BuildSurfaceTables();
  mesh->FindOpenElements();
  if (mesh->CheckConsistentBoundary() == BoundaryConsistency::Consistent) {
    PrintMessage(1, "surface mesh consistent");
  } else {
    PrintMessage(1, "surface mesh not consistent, triing orientation");
    mesh->OrientSurfaceElements();
  }
  mesh->CheckOverlappingBoundary();
  return {};
}

Reply CheckVolumeMesh(const Call& /*call*/) {
  currentMesh.Get()->CheckVolumeMesh();
  return {};
}

template <void (Mesh::*Change)()>
Reply ChangeMeshIfAny(const Call& /*call*/) {
  if (const std::shared_ptr<Mesh> mesh = currentMesh.Get()) (*mesh.*Change)();
  return {};
}

constexpr Needs idleMesh = Needs::Mesh | Needs::Idle;

constexpr Command commands[] = {
    {"Kl_MeshQuality", MeshQuality, idleMesh,
     "minFaceVar maxFaceVar minDihedralVar maxDihedralVar"},
    {"Kl_CheckSurfaceMesh", CheckSurfaceMesh, idleMesh},
    {"Kl_CheckVolumeMesh", CheckVolumeMesh, idleMesh},
    {"Kl_DeleteVolMesh", ChangeMeshIfAny<&Mesh::DeleteVolumeElements>, Needs::Idle},
    {"Kl_SplitSeparatedFaces", ChangeMeshIfAny<&Mesh::SplitSeparatedFaces>, Needs::Idle},
    {"Kl_Split2Tets", ChangeMeshIfAny<&Mesh::Split2Tets>, idleMesh},
};

}  // namespace

std::span<const Command> MeshCommands() { return commands; }

}  // namespace kelmor
