/*
 * Connects Tcl commands to C++ handlers that are listed in tables. RegisterCommands gives Tcl the
 * address of each row, and Tcl hands it back to Dispatch, which packs the words into a Call. Run
 * then checks the row's needs and word count before it calls the handler, whose Reply becomes the
 * Tcl result. RunSubCommand sends the same Call through Run again with a second row, so both rows'
 * needs apply.
 */
#include "interface/commands/command.h"

#include <tcl.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "foundation/messages/job_status.h"
#include "foundation/text/numbers.h"
#include "interface/commands/current_objects.h"
#include "interface/platform/draw_area.h"
#include "interface/platform/tcl_text.h"

namespace kelmor {
namespace {

/// A command cannot try again later, as a draw can, so it waits longer for the job to pause.
constexpr std::chrono::seconds pausePatience(5);

double NumberOf(std::string_view text) {
  const double number = LeadingReal(text).value;
  return std::isfinite(number) ? number : 0;
}

// Without a flag that asks for a message, Tcl reports a missing variable only by the null pointer.
// The scope is TCL_GLOBAL_ONLY, or 0 for the procedure that is running.
std::string VariableText(Tcl_Interp* interp, const std::string& name, int scope) {
  Tcl_Obj* value = Tcl_GetVar2Ex(interp, name.c_str(), nullptr, scope);
  return value != nullptr ? FromTcl(value) : std::string();
}

// Visitor for OptionVariable::field: the pointer's type picks the conversion. A new alternative in
// that variant needs an overload here, or ReadOptions no longer compiles.
struct FieldWriter {
  void operator()(double* field) const { *field = NumberOf(text); }
  void operator()(int* field) const { *field = LeadingInt(text).value; }
  void operator()(bool* field) const { *field = LeadingInt(text).value != 0; }
  void operator()(std::string* field) const { *field = text; }

  std::string text;
};

std::string InDialogColumn(const std::string& text) {
  constexpr std::size_t width = 5;
  // The minimum keeps the unsigned difference from wrapping: "12.5" gets one blank, while "-123.4"
  // is longer than the column and stays as it is.
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

bool Has(Needs needs, Needs need) {
  return (static_cast<unsigned>(needs) & static_cast<unsigned>(need)) != 0;
}

// Counting stops at the first question mark, so optional words must come last: "solid ?surface?"
// gives 1, and "name classVariable valueVariable" gives 3.
int RequiredWordCount(std::string_view usage) {
  int count = 0;
  char previous = ' ';
  for (const char character : usage) {
    if (character == '?') break;
    if (previous == ' ') ++count;
    previous = character;
  }
  return count;
}

/// `skippedWords` come before those of the command's usage.
Reply Run(const Command& command, const Call& call, int skippedWords) {
  if (Has(command.needs, Needs::Mesh) && !currentMesh.Get()) return Reply::Error(needsMeshText);
  if (Has(command.needs, Needs::Stl) && !currentStlGeometry) return Reply::Error(needsStlText);
  if (Has(command.needs, Needs::Idle)) {
    if (JobRunning()) return Reply::Error(jobRunningText);
    // This happens before the words are counted, so a call with too few words clears the stop
    // request too.
    multithread.terminate = 0;
  }
  // For a sub-command the skipped word is its own name: "set" with usage "solid ?surface?" needs
  // two words in the call.
  if (call.WordCount() < skippedWords + RequiredWordCount(command.usage)) {
    return Reply::Error(std::string("wrong # args: should be \"") + command.name + " " +
                        std::string(command.usage) + "\"");
  }
  if (Has(command.needs, Needs::DrawArea) && !MakeDrawAreaCurrent()) return {};
  if (!Has(command.needs, Needs::Pause)) return command.handler(call);

  // The pause is held until the handler has returned, because it is a local of this function.
  const JobPause pause(pausePatience);
  return pause ? command.handler(call) : Reply::Error(jobRunningText);
}

int Dispatch(ClientData command, Tcl_Interp* interp, int count, Tcl_Obj* const* objects) {
  std::vector<std::string> words;
  // objects[0] is the command's own name, so words[0] holds word 1.
  for (int i = 1; i < count; ++i) words.push_back(FromTcl(objects[i]));
  const Reply reply = Run(*static_cast<const Command*>(command), Call(interp, std::move(words)), 0);
  Tcl_SetObjResult(interp, ToTcl(reply.text));
  return reply.ok ? TCL_OK : TCL_ERROR;
}

}  // namespace

Call::Call(Tcl_Interp* interpreter, std::vector<std::string> arguments)
    : interp(interpreter), words(std::move(arguments)) {}

const std::string& Call::Word(int i) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string missing;
  return i >= 1 && i <= WordCount() ? words[i - 1] : missing;
}

double Call::Number(int i) const { return NumberOf(Word(i)); }

int Call::Integer(int i) const { return LeadingInt(Word(i)).value; }

std::string Call::GlobalText(const std::string& name) const {
  return VariableText(interp, name, TCL_GLOBAL_ONLY);
}

double Call::GlobalNumber(const std::string& name) const { return NumberOf(GlobalText(name)); }

int Call::GlobalInteger(const std::string& name) const {
  return LeadingInt(GlobalText(name)).value;
}

void Call::SetGlobal(const std::string& name, std::string_view value) const {
  Tcl_SetVar2Ex(interp, name.c_str(), nullptr, ToTcl(value), TCL_GLOBAL_ONLY);
}

// A variable that does not exist overwrites its field as well, with 0, false or the empty text; a
// default set beforehand does not survive.
void Call::ReadOptions(std::initializer_list<OptionVariable> options) const {
  for (const OptionVariable& option : options) {
    std::visit(FieldWriter{GlobalText(option.name)}, option.field);
  }
}

std::string Call::CallerText(const std::string& name) const {
  return VariableText(interp, name, 0);
}

// The name may be that of an array element, such as "props(red)": with a null second part, Tcl
// itself splits off the parentheses.
void Call::SetCallerVariable(const std::string& name, std::string_view value) const {
  Tcl_SetVar2Ex(interp, name.c_str(), nullptr, ToTcl(value), 0);
}

void RegisterCommands(Tcl_Interp* interp, std::span<const Command> commands) {
  for (const Command& command : commands) {
    // Tcl keeps the address of the row, not a copy. The cast only fits ClientData, as Dispatch
    // turns it back into a pointer to const.
    Tcl_CreateObjCommand(interp, command.name, Dispatch, const_cast<Command*>(&command), nullptr);
  }
}

Reply RunSubCommand(const Call& call, std::span<const Command> subCommands) {
  const auto named = std::find_if(subCommands.begin(), subCommands.end(),
                                  [&](const Command& row) { return call.Word(1) == row.name; });
  // The 1 stands for the sub-command's name, which its usage does not list.
  return named != subCommands.end() ? Run(*named, call, 1) : Reply{};
}

std::string OneDecimal(double number) { return InDialogColumn(FormatFixed(number, 1)); }

std::string ThreeDigits(double number) { return InDialogColumn(FormatGeneral(number, 3)); }

bool JobRunning() { return multithread.running != 0; }

}  // namespace kelmor
