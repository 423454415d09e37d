#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace kelmor {

/// An X server of its own, on a free display, for as long as the object lives.
class VirtualDisplay {
public:
  enum class OpenGl { With, Without };

  explicit VirtualDisplay(OpenGl openGl = OpenGl::With);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  /// The value for DISPLAY.
  const std::string& Name() const { return name; }

private:
  pid_t server = -1;
  std::string name;
};

struct ProgramRun {
  int code = -1;        ///< The exit code, or 128 plus the signal that ended the program.
  std::string console;  ///< Standard output and standard error.
};

std::ostream& operator<<(std::ostream& out, const ProgramRun& run);

/// Starts the real program in a scratch directory, on a display that no other test uses.
class ProgramTest : public testing::Test {
protected:
  explicit ProgramTest(VirtualDisplay::OpenGl openGl = VirtualDisplay::OpenGl::With)
      : display(openGl) {}

  /// Runs the program to its end. One that hangs is killed.
  ProgramRun Run(const std::vector<std::string>& arguments) const;

  /// Runs Tcl commands in the open window, with the procedures of "scenario.tcl" at hand, and ends
  /// the program: with code 0, or with 1 after any error, also one in the background.
  ProgramRun RunScript(std::string_view script, std::vector<std::string> arguments = {}) const;

  ScratchDirectory directory;
  VirtualDisplay display;
};

}  // namespace kelmor
