#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct Tcl_Interp;

namespace kelmor {

constexpr std::string_view needsMeshText = "This operation needs a mesh";
constexpr std::string_view needsStlText = "This operation needs a STL geometry";
constexpr std::string_view jobRunningText = "Meshing Job already running";

/// What a command answers to the script. `return {};` is success with an empty result.
struct [[nodiscard]] Reply {
  bool ok = true;
  std::string text;

  static Reply Result(std::string_view result) { return {true, std::string(result)}; }
  static Reply Result(int result) { return {true, std::to_string(result)}; }
  static Reply Error(std::string_view reason) { return {false, std::string(reason)}; }
};

/// The answer when a reader has failed, and has printed what is wrong and where.
inline Reply CannotLoad(const std::string& fileName) {
  return Reply::Error("Cannot load " + fileName + "; see the console");
}

/// A global Tcl variable and the field that takes its value. A `bool` is "its integer is not 0".
struct OptionVariable {
  const char* name;
  std::variant<double*, int*, bool*, std::string*> field;
};

/// One invocation of a command: its words, and the variables of its interpreter.
///
/// A number is the longest number at the start of a text, and 0 when there is no finite one. A
/// variable that does not exist reads as the empty text.
class Call {
public:
  Call(Tcl_Interp* interpreter, std::vector<std::string> arguments);

  /// The words after the command's name, numbered from 1. One that was not given is empty.
  int WordCount() const { return static_cast<int>(words.size()); }
  const std::string& Word(int i) const;
  double Number(int i) const;
  int Integer(int i) const;

  std::string GlobalText(const std::string& name) const;
  double GlobalNumber(const std::string& name) const;
  int GlobalInteger(const std::string& name) const;
  void SetGlobal(const std::string& name, std::string_view value) const;
  void ReadOptions(std::initializer_list<OptionVariable> options) const;

  /// Variables whose names the script passed as words belong to the calling procedure.
  std::string CallerText(const std::string& name) const;
  void SetCallerVariable(const std::string& name, std::string_view value) const;

private:
  Tcl_Interp* interp;
  std::vector<std::string> words;
};

/// What is checked or arranged, in this order, before a command's handler runs.
enum class Needs : unsigned {
  Nothing = 0,
  /// Refuses with `needsMeshText` without a current mesh.
  Mesh = 1,
  /// Refuses with `needsStlText` without a current STL geometry.
  Stl = 2,
  /// Refuses with `jobRunningText` during a job, and otherwise forgets a stop request that was
  /// meant for an earlier one. For whatever changes a job's data.
  Idle = 4,
  /// Makes the OpenGL context current; without a drawing area the command does nothing.
  DrawArea = 8,
  /// Holds a `JobPause` while the handler runs, and refuses with `jobRunningText` when the job
  /// grants none. For whatever reads a job's data.
  Pause = 16,
};

constexpr Needs operator|(Needs a, Needs b) {
  return static_cast<Needs>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr Needs needsIdleMesh = Needs::Mesh | Needs::Idle;

/// A row of a table of commands or of sub-commands.
struct Command {
  const char* name;
  Reply (*handler)(const Call&);
  Needs needs = Needs::Nothing;
  /// The words, as in "fileName ?format?". Giving fewer than those without a question mark is an
  /// error that quotes this text; further words are left to the handler.
  std::string_view usage = {};
};

/// Makes each row a Tcl command. The table must live as long as the interpreter.
void RegisterCommands(Tcl_Interp* interp, std::span<const Command> commands);

/// Runs the row that word 1 names; an unknown name does nothing and succeeds. The handler sees the
/// same call, so its own words, which its usage lists, start at word 2.
Reply RunSubCommand(const Call& call, std::span<const Command> subCommands);

/// As "%5.1f", the form in which the dialogs show angles and coordinates.
std::string OneDecimal(double number);
/// As "%5.3g".
std::string ThreeDigits(double number);

/// Whether a job is at work, on the worker thread or further up the window's own stack.
bool JobRunning();

}  // namespace kelmor
