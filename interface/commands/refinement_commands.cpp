// The commands that refine the current mesh, each in the window's own thread.

#include <iostream>

#include "geometry/csg/refinement_surfaces.h"
#include "interface/commands/command_package.h"
#include "interface/commands/current_objects.h"
#include "mesh/meshing_parameters.h"
#include "refinement/boundary_layer.h"
#include "refinement/cut_off.h"
#include "refinement/hp_refinement.h"
#include "refinement/refinement.h"

namespace kelmor {
namespace {

constexpr int leastZLevels = 3;

// Turns the success flag of a refinement into a reply. The text is the same for all of them, since
// the cause is to be found on the console.
Reply Refined(bool success) {
  return success ? Reply{} : Reply::Error("Refinement failed; see the console");
}

// The refinement object is asked for at each call and not held here, so the choice is left to
// RefinementOfLoadedGeometry at that moment.
Reply RefineUniformly(const Call& /*call*/) {
  return Refined(RefinementOfLoadedGeometry()->Refine(*currentMesh.Get()));
}

Reply SecondOrder(const Call& /*call*/) {
  return Refined(RefinementOfLoadedGeometry()->MakeValidSecondOrder(*currentMesh.Get()));
}

Reply Bisect(const Call& call) {
  // The shared options are assigned as a whole. Members not named here go back to their defaults,
  // so nothing set for an earlier bisection carries over into this one.
  bisectionOptions = {.outputFile = "", .refinementFile = call.Word(1), .feCode = "varn"};
  return Refined(RefinementOfLoadedGeometry()->Bisect(*currentMesh.Get(), bisectionOptions));
}

// Unlike Bisect, this passes on no options and asks for no refinement object; the mesh is all it
// hands over.
Reply RestartBisection(const Call& /*call*/) { return Refined(BisectCopyMesh(*currentMesh.Get())); }

Reply RefineInZ(const Call& /*call*/) {
  return Refined(ZRefinement(*currentMesh.Get(), *currentCsgModel, {leastZLevels}));
}

Reply RefineHp(const Call& call) {
  return Refined(HPRefinement(*currentMesh.Get(), call.Integer(1)));
}

Reply InsertBoundaryLayer(const Call& /*call*/) {
  // Standard input is handed over, so the window's thread stands still while the layer's data is
  // read from the console.
  return Refined(InsertVirtualBoundaryLayer(*currentMesh.Get(), std::cin));
}

// The second mesh lives only for this call. If its file cannot be loaded, the command returns
// before the current mesh has been touched.
Reply CombineWithFile(const Call& call) {
  Mesh other;
  if (!other.Load(call.Word(1))) return CannotLoad(call.Word(1));
  // Global and local sizes are worked out for the loaded mesh alone, and before the two are
  // combined; the sizes of the current mesh are not set here.
  other.SetGlobalH(meshingParameters.meshsize);
  other.CalcLocalH();
  CutOffAndCombine(*currentMesh.Get(), other);
  return {};
}

// Each handler here dereferences the current mesh without a test and hands it over to be changed,
// so all the entries ask for an idle program with a mesh.
constexpr Command commands[] = {
    {"Kl_Refine", RefineUniformly, needsIdleMesh},
    {"Kl_SecondOrder", SecondOrder, needsIdleMesh},
    {"Kl_Bisect", Bisect, needsIdleMesh, "?fileName?"},
    {"Kl_BisectCopyMesh", RestartBisection, needsIdleMesh},
    {"Kl_ZRefinement", RefineInZ, needsIdleMesh},
    {"Kl_HPRefinement", RefineHp, needsIdleMesh, "levels"},
    {"Kl_InsertVirtualBL", InsertBoundaryLayer, needsIdleMesh},
    {"Kl_CutOffAndCombine", CombineWithFile, needsIdleMesh, "fileName"},
};

}  // namespace

std::span<const Command> RefinementCommands() { return commands; }

}  // namespace kelmor
