// The commands that inspect and edit the solid model.

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/text/numbers.h"
#include "foundation/text/text_reader.h"
#include "geometry/csg/model/csg_model.h"
#include "geometry/csg/model/solid_expression.h"
#include "interface/commands/command_package.h"
#include "interface/commands/current_objects.h"
#include "interface/commands/parameter_commands.h"
#include "interface/platform/tcl_text.h"

namespace kelmor {
namespace {

/// The dialog writes these texts back, so one decimal must not round a small box away.
std::string BoxCoordinateText(double coordinate) {
  // The text is read back to see whether the decimal was enough: 100.5 stays "100.5", but 0.04
  // would become 0.0 and is therefore written by FormatExact.
  const std::string text = OneDecimal(coordinate);
  return LeadingReal(text).value == coordinate ? text : FormatExact(coordinate);
}

Reply GetBoundingBox(const Call& call) {
  const Box3d& box = currentCsgModel->GetBoundingBox();
  for (int axis = 1; axis <= 3; ++axis) {
    // Axis 2 gives the letter y, and so the global variables geooptions.miny and geooptions.maxy.
    const char letter = "xyz"[axis - 1];
    call.SetGlobal(Join("geooptions.min", letter), BoxCoordinateText(box.PMin().X(axis)));
    call.SetGlobal(Join("geooptions.max", letter), BoxCoordinateText(box.PMax().X(axis)));
  }
  return {};
}

Reply SetBoundingBox(const Call& call) {
  currentCsgModel->SetBoundingBox(BoundingBoxOption(call));
  return {};
}

// Only the row for "set" needs an idle job. The needs of Kl_GeometryOptions itself would hold for
// both sub-commands, so they stay empty and "get" still answers while a job runs.
Reply GeometryOptions(const Call& call) {
  static constexpr Command subCommands[] = {
      {"get", GetBoundingBox},
      {"set", SetBoundingBox, Needs::Idle},
  };
  return RunSubCommand(call, subCommands);
}

Reply NoSuchSolid(const std::string& name) {
  return Reply::Error("There is no solid \"" + name + "\"");
}

// Turns the model's yes or no into a reply. The script learns only the name, and the message sends
// the user to the console for the reason.
Reply Defined(bool accepted, const std::string& name) {
  return accepted ? Reply{} : Reply::Error("Cannot define \"" + name + "\"; see the console");
}

/// Only a name that an expression can give again lets a solid be used, edited and saved.
std::optional<Reply> RefuseName(std::string_view kind, const std::string& name) {
  // An empty result means that the name is accepted, so callers return the reply only when there
  // is one. The empty name is tested first to get a message of its own.
  if (name.empty()) return Reply::Error(Join("A ", kind, " needs a name"));
  if (IsExpressionName(name)) return std::nullopt;
  return Reply::Error(Join("\"", name, "\" cannot name a ", kind,
                           ": a name is made of letters and digits, and is not NOT"));
}

Reply NewPrimitive(const Call& call) {
  const std::string& className = call.Word(1);
  const std::string& name = call.Word(2);
  OutputMessage("Create primitive, class = " + className + ", name = " + name + "\n");
  if (auto refusal = RefuseName("primitive", name)) return *refusal;
  std::unique_ptr<Primitive> primitive = CreatePrimitive(className);
  // The test for null comes first, so AddPrimitive is not called when CreatePrimitive yields
  // nothing for the class name. Otherwise the ownership passes to the model.
  return Defined(primitive && currentCsgModel->AddPrimitive(name, std::move(primitive)), name);
}

// Word 2 holds all the numbers as one text. They are read completely before the model is touched,
// so "1 2 x" is refused because of the x and the primitive keeps its old data.
Reply SetPrimitiveData(const Call& call) {
  const std::string& name = call.Word(1);
  OutputMessage("Set primitive data, name = " + name + ", value = " + call.Word(2) + "\n");
  std::vector<double> coefficients;
  for (TextReader words(name, call.Word(2)); !words.AtEnd();) {
    const std::optional<double> number = words.TryReal();
    if (!number) return Reply::Error(Join("\"", words.Word(), "\" is not a number"));
    coefficients.push_back(*number);
  }
  return Defined(currentCsgModel->SetPrimitiveData(name, coefficients), name);
}

Reply GetPrimitiveData(const Call& call) {
  const std::string& name = call.Word(1);
  const Solid* solid = currentCsgModel->GetSolid(name);
  if (solid == nullptr) return NoSuchSolid(name);
  // A solid without a primitive is one defined by an expression; GetSolidList lists it and
  // GetSolidData gives its text.
  if (solid->GetPrimitive() == nullptr) return Reply::Error("\"" + name + "\" is not a primitive");

  const PrimitiveData data = solid->GetPrimitive()->GetPrimitiveData();
  std::string values;
  for (const double coefficient : data.coefficients) {
    // The dialog writes all numbers back, also those that the user has not touched.
    const std::string text = FormatGeneral(coefficient);
    // The short text is used only if it reads back as exactly the same number. The blank after
    // each number separates it from the next, and SetPrimitiveData accepts the result as its word
    // 2.
    values += (ParseReal(text) == coefficient ? text : FormatExact(coefficient)) + " ";
  }
  OutputMessage(Join("GetPrimitiveData, name = ", name, ", classnamevar = ", call.Word(2),
                     ", classname = ", data.className, "\n valuevar = ", call.Word(3),
                     ", values = ", values, "\n"));
  // Words 2 and 3 are names, not values: the class name and the numbers go into those variables of
  // the calling procedure. Nothing is written to them when the solid is refused above.
  call.SetCallerVariable(call.Word(2), data.className);
  call.SetCallerVariable(call.Word(3), values);
  return {};
}

// Common end of the commands that list names: word 1 names the caller's variable that receives the
// list, and the title serves only for the message.
Reply PublishNames(const Call& call, std::string_view title, const std::string& names) {
  OutputMessage(Join(title, " = ", names, "\n"));
  call.SetCallerVariable(call.Word(1), names);
  return {};
}

// Each solid belongs to exactly one of the two lists, depending on whether it has a primitive. The
// model numbers its solids from 1. AsListElement keeps a name with special characters one element
// of the Tcl list.
std::string SolidNames(bool ofPrimitives) {
  std::string names;
  for (int i = 1; i <= currentCsgModel->GetNSolids(); ++i) {
    const Solid& solid = *currentCsgModel->GetSolid(i);
    const bool isPrimitive = solid.GetPrimitive() != nullptr;
    if (isPrimitive == ofPrimitives) names += AsListElement(solid.Name()) + " ";
  }
  return names;
}

Reply GetPrimitiveList(const Call& call) {
  return PublishNames(call, "primnames", SolidNames(true));
}

Reply GetSolidList(const Call& call) { return PublishNames(call, "solnames", SolidNames(false)); }

// Surfaces are not divided by kind as the solids are, so the list holds each surface from 1 to
// GetNSurfaces.
Reply GetSurfaceList(const Call& call) {
  std::string names;
  for (int i = 1; i <= currentCsgModel->GetNSurfaces(); ++i) {
    names += AsListElement(currentCsgModel->GetSurface(i)->Name()) + " ";
  }
  return PublishNames(call, "surfnames", names);
}

// The whole expression is word 2, so a script must quote or brace it if it contains blanks; later
// words are not read. The name is checked before the model sees the expression.
Reply SetSolidData(const Call& call) {
  const std::string& name = call.Word(1);
  OutputMessage("Set Solid Data, name = " + name + ", value = " + call.Word(2) + "\n");
  if (auto refusal = RefuseName("solid", name)) return *refusal;
  return Defined(currentCsgModel->SetSolidData(name, call.Word(2)), name);
}

Reply GetSolidData(const Call& call) {
  const std::string& name = call.Word(1);
  const Solid* solid = currentCsgModel->GetSolid(name);
  if (solid == nullptr) return NoSuchSolid(name);
  std::ostringstream expression;
  // The solid writes to a stream, so the text is collected here for both the message and the
  // variable that word 2 names.
  solid->GetSolidData(expression, true);
  OutputMessage("GetSolidData, name = " + name + ", data = " + expression.str() + "\n");
  call.SetCallerVariable(call.Word(2), expression.str());
  return {};
}

// Word 1 is "getlist", so the variable is word 2. Each entry becomes a list of its own, with one
// name for a whole solid and two for a surface of a solid: "{ ball } { box top } ".
Reply ListTopLevel(const Call& call) {
  std::string list;
  for (int i = 1; i <= currentCsgModel->GetNTopLevelEntries(); ++i) {
    const TopLevelEntry& entry = currentCsgModel->GetTopLevelEntry(i);
    list += "{ " + AsListElement(entry.solid->Name()) + " ";
    if (entry.surface != nullptr) list += AsListElement(entry.surface->Name()) + " ";
    list += "} ";
  }
  call.SetCallerVariable(call.Word(2), list);
  return {};
}

// The other sub-commands name a solid by word 2 and a surface by word 3. An empty or unknown
// surface stands for the whole solid.

Reply AddTopLevel(const Call& call) {
  const Solid* solid = currentCsgModel->GetSolid(call.Word(2));
  if (solid == nullptr) return NoSuchSolid(call.Word(2));
  // The solid and the surface together identify an entry, so "set box" and "set box top" can both
  // stand. The pointer is null for a whole solid, and the message below must test it before it
  // asks for a name.
  const Surface* surface = currentCsgModel->GetSurface(call.Word(3));
  // A second entry would mesh the same domain again, and the properties could reach only the first.
  if (currentCsgModel->GetTopLevelEntry(*solid, surface) != nullptr) {
    return Reply::Error(surface ? Join("The surface ", surface->Name(), " of ", solid->Name(),
                                       " is a top-level object already")
                                : Join("\"", solid->Name(), "\" is a top-level object already"));
  }
  currentCsgModel->AddTopLevelEntry(*solid, surface);
  return {};
}

// The message quotes the solid, word 2, also when the entry looked for was one of its surfaces.
Reply NoSuchTopLevel(const Call& call) {
  return Reply::Error("\"" + call.Word(2) + "\" is not a top-level object");
}

Reply RemoveTopLevel(const Call& call) {
  const Solid* solid = currentCsgModel->GetSolid(call.Word(2));
  if (solid == nullptr) return NoSuchSolid(call.Word(2));
  const Surface* surface = currentCsgModel->GetSurface(call.Word(3));
  // Looking the entry up first lets the script hear of a wrong pair as an error, and removal is
  // asked only for an entry that exists.
  if (currentCsgModel->GetTopLevelEntry(*solid, surface) == nullptr) return NoSuchTopLevel(call);
  currentCsgModel->RemoveTopLevelEntry(*solid, surface);
  return {};
}

/// Word 4 names the Tcl array of the properties.
template <Reply (*Transfer)(const Call&, const std::string& array, TopLevelEntry&)>
Reply WithTopLevelEntry(const Call& call) {
  // Transfer is a template argument, so each instance is a plain function that fits
  // Command::handler. The usage demands three words after the sub-command; for a whole solid the
  // script gives an empty surface, as in "getprop ball {} props".
  const Solid* solid = currentCsgModel->GetSolid(call.Word(2));
  if (solid == nullptr) return NoSuchSolid(call.Word(2));
  TopLevelEntry* entry =
      currentCsgModel->GetTopLevelEntry(*solid, currentCsgModel->GetSurface(call.Word(3)));
  if (entry == nullptr) return NoSuchTopLevel(call);
  return Transfer(call, call.Word(4), *entry);
}

/// Refuses a colour that is no share of 0 to 1 and a switch that is neither 0 nor 1, and then
/// changes nothing.
Reply SetProperties(const Call& call, const std::string& array, TopLevelEntry& entry) {
  // All values go into this copy, and the pointers in the two tables below refer to it. The copy
  // also carries over the solid and the surface, which are not read here.
  TopLevelEntry changed = entry;
  // Builds the name of an array element, such as "props(red)". An element that does not exist
  // reads as the empty text, and both loops refuse that, so the script must fill in all five.
  const auto text = [&](const std::string& name) {
    return call.CallerText(array + "(" + name + ")");
  };
  // The first pair spells out its type because the braced pairs after it take theirs from it.
  for (const auto& [name, share] : {std::pair<std::string, double*>{"red", &changed.red},
                                    {"green", &changed.green},
                                    {"blue", &changed.blue}}) {
    const std::optional<double> value = ParseReal(text(name));
    // Both limits are allowed. The test for a missing value comes first, since the comparisons
    // read the number.
    if (!value || *value < 0 || *value > 1) {
      return Reply::Error(name + " must be a number from 0 to 1, not \"" + text(name) + "\"");
    }
    *share = *value;
  }
  for (const auto& [name, on] : {std::pair<std::string, bool*>{"visible", &changed.visible},
                                 {"transp", &changed.transparent}}) {
    // The texts themselves are compared, so "true" and "01" are refused although Tcl would take
    // them as true.
    if (text(name) != "0" && text(name) != "1") {
      return Reply::Error(name + " must be 0 or 1, not \"" + text(name) + "\"");
    }
    *on = text(name) == "1";
  }
  // The only write to the model's entry, reached when all five values have passed.
  entry = changed;
  return {};
}

// Fills the same five elements that SetProperties reads, with the switches as the "0" and "1" it
// accepts, so a script can change one element and hand the array back.
Reply GetProperties(const Call& call, const std::string& array, TopLevelEntry& entry) {
  call.SetCallerVariable(array + "(red)", FormatFixed(entry.red));
  call.SetCallerVariable(array + "(green)", FormatFixed(entry.green));
  call.SetCallerVariable(array + "(blue)", FormatFixed(entry.blue));
  call.SetCallerVariable(array + "(visible)", entry.visible ? "1" : "0");
  call.SetCallerVariable(array + "(transp)", entry.transparent ? "1" : "0");
  return {};
}

// The usages start at word 2, after the sub-command's name. "Kl_TopLevel set" without a solid is
// thus answered with: wrong # args: should be "set solid ?surface?".
Reply TopLevel(const Call& call) {
  static constexpr Command subCommands[] = {
      {"getlist", ListTopLevel, Needs::Nothing, "variable"},
      {"set", AddTopLevel, Needs::Idle, "solid ?surface?"},
      {"remove", RemoveTopLevel, Needs::Idle, "solid ?surface?"},
      {"setprop", WithTopLevelEntry<SetProperties>, Needs::Idle, "solid surface array"},
      {"getprop", WithTopLevelEntry<GetProperties>, Needs::Nothing, "solid surface array"},
  };
  return RunSubCommand(call, subCommands);
}

// Commands that change the model need an idle job, and those that only read it need nothing.
// Kl_GeometryOptions and Kl_TopLevel do both, so their sub-commands state their own needs. A new
// command that changes the model must ask for Needs::Idle here or in its sub-command's row.
constexpr Command commands[] = {
    {"Kl_GeometryOptions", GeometryOptions, Needs::Nothing, "get|set"},
    {"Kl_CreatePrimitive", NewPrimitive, Needs::Idle, "class name"},
    {"Kl_SetPrimitiveData", SetPrimitiveData, Needs::Idle, "name values"},
    {"Kl_GetPrimitiveData", GetPrimitiveData, Needs::Nothing, "name classVariable valueVariable"},
    {"Kl_GetPrimitiveList", GetPrimitiveList, Needs::Nothing, "variable"},
    {"Kl_GetSurfaceList", GetSurfaceList, Needs::Nothing, "variable"},
    {"Kl_SetSolidData", SetSolidData, Needs::Idle, "name expression"},
    {"Kl_GetSolidData", GetSolidData, Needs::Nothing, "name variable"},
    {"Kl_GetSolidList", GetSolidList, Needs::Nothing, "variable"},
    {"Kl_TopLevel", TopLevel, Needs::Nothing, "subCommand ?word ...?"},
};

}  // namespace

// The span refers to the table above, which has static storage, so the row addresses that
// RegisterCommands gives to Tcl stay valid.
std::span<const Command> CsgCommands() { return commands; }

}  // namespace kelmor
