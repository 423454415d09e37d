// The commands that import, save and show solution fields.

#include <string>

#include "foundation/messages/messages.h"
#include "interface/commands/command_package.h"
#include "interface/commands/current_objects.h"
#include "interface/views/solution/solution_file.h"
#include "interface/views/solution/solution_view.h"

namespace kelmor {
namespace {

// The fields are read into the solution view's own list, with the current mesh passed along. The
// entry in the table vouches for that mesh, which is dereferenced here untested.
Reply Import(const Call& call) {
  PrintMessage(1, "Import solution from file ", call.Word(1));
  if (ImportSolution(call.Word(1), *currentMesh.Get(), solutionView.fields)) return {};
  return Reply::Error("Cannot import the solution from " + call.Word(1));
}

Reply Save(const Call& call) {
  if (SaveSolution(call.Word(1), solutionView.fields)) return {};
  return Reply::Error("Cannot save a solution to " + call.Word(1));
}

// Any name other than "scal" and "vec" means that no solution is drawn on the clipping plane, so a
// misspelt name switches it off without an error.
ClipSolution ClipSolutionNamed(const std::string& name) {
  if (name == "scal") return ClipSolution::Scalar;
  return name == "vec" ? ClipSolution::Vector : ClipSolution::None;
}

Reply SetParameters(const Call& call) {
  SolutionOptions& options = solutionView.options;
  call.ReadOptions({
      {"visoptions.vecfunction", &options.vecfunction},
      {"visoptions.showclipsolution", &options.showclipsolution},
      {"visoptions.gridsize", &options.gridsize},
      {"visoptions.autoscale", &options.autoscale},
      {"visoptions.mminval", &options.fixedRange.min},
      {"visoptions.mmaxval", &options.fixedRange.max},
      {"visoptions.invcolor", &options.invcolor},
      {"visoptions.usetexture", &options.usetexture},
      {"visoptions.lineartexture", &options.lineartexture},
      {"visoptions.numtexturecols", &options.numtexturecols},
      {"visoptions.deformation", &options.deformation},
  });
  // These three cannot go into the list above: two arrive as text that has to be turned into a
  // typed value, and the third is made from two variables.
  options.scalfunction = ScalarFunction::Parse(call.GlobalText("visoptions.scalfunction"));
  options.clipsolution = ClipSolutionNamed(call.GlobalText("visoptions.clipsolution"));
  // The deformation scale is a product, so 0.5 in the first variable and 100 in the second give
  // 50.
  options.scaledeform =
      call.GlobalNumber("visoptions.scaledeform1") * call.GlobalNumber("visoptions.scaledeform2");
  return {};
}

Reply SetField(const Call& call) {
  // A number of 0 stands for a name that is not among the fields; then nothing is printed and the
  // reply is empty as well.
  if (const int number = solutionView.fields.Number(call.Word(2)); number != 0) {
    OutputMessage(Join("found soldata ", number, "\n"));
  }
  return {};
}

Reply SetComponent(const Call& call) {
  OutputMessage(Join("set component ", call.Word(2), "\n"));
  return {};
}

Reply FieldCount(const Call& /*call*/) { return Reply::Result(solutionView.fields.All().Size()); }

template <auto Member>
Reply FieldProperty(const Call& call) {
  const Array<SolutionData>& fields = solutionView.fields.All();
  // The number comes from a script, so it is tested before it is used as an index. The error
  // quotes the word as typed and not the integer made from it.
  if (!fields.InRange(call.Integer(2))) return Reply::Error("There is no field " + call.Word(2));
  // The member pointer is a template parameter of type auto, so one body answers both with the
  // text of a name and with the component count.
  return Reply::Result(fields[call.Integer(2)].*Member);
}

// Joins the names with spaces and adds three fixed ones at the end. Fields u and p give "u p var1
// var2 var3", and with no fields the three fixed names remain.
Reply FieldNames(const Call& /*call*/) {
  std::string names;
  for (const SolutionData& field : solutionView.fields.All()) names += field.name + " ";
  return Reply::Result(names + "var1 var2 var3");
}

Reply ActiveField(const Call& /*call*/) { return Reply::Result(1); }

constexpr Command setSubCommands[] = {{"parameters", SetParameters}};

constexpr Command fieldSubCommands[] = {
    {"setfield", SetField, Needs::Nothing, "name"},
    {"setcomponent", SetComponent, Needs::Nothing, "component"},
    {"getnfieldnames", FieldCount},
    {"getfieldname", FieldProperty<&SolutionData::name>, Needs::Nothing, "number"},
    {"getfieldcomponents", FieldProperty<&SolutionData::components>, Needs::Nothing, "number"},
    {"getfieldnames", FieldNames},
    {"getactivefield", ActiveField},
};

// These two are kept apart from the table below because Kl_Vis_Init registers them. The lambdas
// capture nothing and do no more than choose the table of subcommands.
constexpr Command visCommands[] = {
    {"Kl_Vis_Set", [](const Call& call) { return RunSubCommand(call, setSubCommands); }},
    {"Kl_Vis_Field", [](const Call& call) { return RunSubCommand(call, fieldSubCommands); }},
};

// Importing writes to the view's fields and so asks for a pause; saving reads them and asks for a
// mesh alone.
constexpr Command commands[] = {
    {"Kl_ImportSolution", Import, Needs::Mesh | Needs::Pause, "fileName"},
    {"Kl_SaveSolution", Save, Needs::Mesh, "fileName"},
};

}  // namespace

std::span<const Command> SolutionCommands() { return commands; }

// Registers the Kl_Vis commands, which the list from SolutionCommands does not contain, so a full
// set takes both functions.
bool Kl_Vis_Init(Tcl_Interp* interp) {
  RegisterCommands(interp, visCommands);
  return true;
}

}  // namespace kelmor
