// The command of the mesh doctor.

#include <string>

#include "foundation/messages/messages.h"
#include "interface/commands/command_package.h"
#include "interface/commands/current_objects.h"
#include "interface/views/current_view.h"
#include "interface/views/mesh/mesh_doctor_view.h"

namespace kelmor {
namespace {

// The distance belongs to the doctor and not to a mesh, so its entry needs nothing and it can be
// set before a mesh is loaded.
Reply SetMarkDistance(const Call& call) {
  meshDoctorView.doctor.SetMarkDistance(call.Integer(2));
  return {};
}

// Relies on its table entry for a mesh, which it dereferences without a test.
Reply DeleteMarkedSegments(const Call& /*call*/) {
  meshDoctorView.doctor.DeleteMarkedSegments(*currentMesh.Get());
  return {};
}

constexpr Command subCommands[] = {
    {"markedgedist", SetMarkDistance, Needs::Nothing, "distance"},
    {"deletemarkedsegments", DeleteMarkedSegments, Needs::Mesh | Needs::Idle},
};

Reply RunMeshDoctor(const Call& call) {
  // The echo is put together again from the words, so "markedgedist 3" is logged as "Kl_MeshDoctor
  // markedgedist 3".
  std::string words = "Kl_MeshDoctor ";
  for (int i = 1; i <= call.WordCount(); ++i) words += call.Word(i) + " ";
  OutputMessage("Mesh Doctor:\n" + words + "\n");

  // The active switch is read before the subcommand is looked up, so it takes effect whatever
  // becomes of the subcommand.
  call.ReadOptions({{"meshdoctor.active", &meshDoctorActive}});
  return RunSubCommand(call, subCommands);
}

constexpr Command commands[] = {{"Kl_MeshDoctor", RunMeshDoctor}};

}  // namespace

std::span<const Command> MeshDoctorCommands() { return commands; }

}  // namespace kelmor
